/*
 * Reads the clip-event handlers that end a placed object: a reserved word, the union of events,
 * then records of event mask, code size and code, ended by a zero mask. An empty list comes back
 * as null.
 */
#include "parser/clip_actions.h"

namespace tavrin::swf {

ClipActions read_clip_actions(Reader& r, int swf_version) {
    // From SWF version 6 on each event mask is 32 bits wide; before that, 16.
    bool wide = swf_version >= 6;
    auto events = [&r, wide]() -> std::uint32_t { return wide ? r.u32() : r.u16(); };
    r.u16();   // reserved
    events();  // the union of all the events below
    auto out = std::make_shared<std::vector<ClipAction>>();
    while (!r.failed()) {
        ClipAction a;
        a.events = events();
        if (r.failed() || a.events == 0) break;
        std::size_t size = r.u32();
        if (r.failed() || size > r.remaining()) break;
        auto body = r.bytes(size);
        if (a.events & ClipAction::key_press) {
            if (body.empty()) break;
            a.key = body[0];
            body = body.subspan(1);
        }
        a.code = std::make_shared<const std::vector<std::uint8_t>>(body.begin(), body.end());
        out->push_back(std::move(a));
    }
    if (out->empty()) return nullptr;
    return out;
}

}  // namespace tavrin::swf
