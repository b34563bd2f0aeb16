#include "parser/place_parser.h"

#include "parser/clip_actions.h"
#include "parser/records.h"

namespace tavrin::swf {
namespace {

double fixed16(Reader& r) { return r.s32() / 65536.0; }

// Drop shadow and glow are kept; the other filters are skipped by size
// (PlaceObject3 keeps its visibility flag after them).
Filter read_shadow(Reader& r, bool glow) {
    Filter f;
    f.kind = glow ? Filter::Kind::glow : Filter::Kind::drop_shadow;
    f.color = read_rgba(r);
    f.blur_x = fixed16(r);
    f.blur_y = fixed16(r);
    if (!glow) {
        f.angle = fixed16(r);
        f.distance = fixed16(r);
    }
    f.strength = r.fixed8();
    std::uint8_t flags = r.u8();
    f.inner = flags & 0x80;
    f.knockout = flags & 0x40;
    f.passes = flags & 0x1F;
    return f;
}

bool read_filters(Reader& r, std::vector<Filter>& out) {
    unsigned n = r.u8();
    for (unsigned i = 0; i < n && !r.failed(); ++i) {
        switch (r.u8()) {
            case 0: out.push_back(read_shadow(r, false)); break;
            case 1: r.skip(9); break;    // blur
            case 2: out.push_back(read_shadow(r, true)); break;
            case 3: r.skip(27); break;   // bevel
            case 4: case 7: {            // gradient glow / bevel
                unsigned colors = r.u8();
                r.skip(colors * 5 + 19);
                break;
            }
            case 5: {                    // convolution
                unsigned mx = r.u8(), my = r.u8();
                r.skip(8 + mx * my * 4 + 5);
                break;
            }
            case 6: r.skip(80); break;   // colour matrix
            default: return false;
        }
    }
    return !r.failed();
}

}  // namespace

tavrin::Expected<PlaceObject> parse_place_object(std::span<const std::uint8_t> body, int tag_version,
                                                 int swf_version) {
    Reader r(body);
    PlaceObject p;
    if (tag_version == 1) {
        p.character = r.u16();
        p.depth = r.u16();
        p.matrix = read_matrix(r);
        if (!r.failed() && r.remaining() > 0) p.color = read_cxform(r, false);
        if (r.failed()) return tavrin::Error{"PlaceObject is truncated"};
        return p;
    }
    std::uint8_t f = r.u8();
    std::uint8_t f2 = tag_version == 3 ? r.u8() : 0;
    p.depth = r.u16();
    p.move = f & 0x01;
    if (tag_version == 3 && ((f2 & 0x08) || ((f2 & 0x10) && (f & 0x02)))) r.cstring();  // class name
    if (f & 0x02) p.character = r.u16();
    if (f & 0x04) p.matrix = read_matrix(r);
    if (f & 0x08) p.color = read_cxform(r, true);
    if (f & 0x10) p.ratio = r.u16();
    if (f & 0x20) p.name = r.cstring();
    if (f & 0x40) p.clip_depth = r.u16();
    if (r.failed()) return tavrin::Error{"PlaceObject" + std::to_string(tag_version) + " is truncated"};
    if (tag_version == 3) {
        if ((f2 & 0x01) && !read_filters(r, p.filters)) {
            p.filters.clear();
            return p;
        }
        if (f2 & 0x02) r.u8();  // blend mode
        if (f2 & 0x04) r.u8();  // bitmap cache
        if (f2 & 0x20) {
            std::uint8_t v = r.u8();
            if (!r.failed()) p.visible = v != 0;
        }
        if (f2 & 0x40) r.u32();  // opaque background colour
    }
    if ((f & 0x80) && !r.failed()) p.clip_actions = read_clip_actions(r, swf_version);
    return p;
}

}  // namespace tavrin::swf
