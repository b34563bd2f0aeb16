#include "parser/button_parser.h"

#include <string>

#include "parser/records.h"

namespace tavrin::swf {

tavrin::Expected<std::shared_ptr<const Sprite>> parse_define_button(std::span<const std::uint8_t> body, int version) {
    Reader r(body);
    auto sprite = std::make_shared<Sprite>();
    sprite->id = r.u16();
    sprite->button = true;
    if (version >= 2) {
        r.u8();   // track as menu
        r.u16();  // offset of the actions
    }
    Frame frame;
    for (;;) {
        const std::uint8_t flags = r.u8();
        if (flags == 0 || r.failed()) break;
        PlaceObject p;
        p.character = r.u16();
        p.depth = r.u16();
        p.matrix = read_matrix(r);
        if (version >= 2) p.color = read_cxform(r, true);
        if (r.failed()) break;
        if (flags & 0x01) frame.tags.emplace_back(p);
        // Records after a filter list or blend mode are not read: neither
        // is drawn on buttons here, and their sizes vary.
        if (version >= 2 && (flags & 0x30)) break;
    }
    if (r.failed() && frame.tags.empty())
        return tavrin::Error{"DefineButton " + std::to_string(sprite->id) + " is truncated"};
    sprite->timeline.frames.push_back(std::move(frame));
    return std::shared_ptr<const Sprite>(std::move(sprite));
}

}  // namespace tavrin::swf
