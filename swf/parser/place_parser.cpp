#include "parser/place_parser.h"

#include "parser/clip_actions.h"
#include "parser/filter_parser.h"
#include "parser/records.h"

namespace tavrin::swf {

tavrin::Expected<PlaceObject> parse_place_object(std::span<const std::uint8_t> body, int tag_version, int swf_version) {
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
        if (f2 & 0x02) {
            std::uint8_t mode = r.u8();
            if (!r.failed()) p.blend = blend_mode_from_number(mode);
        }
        if (f2 & 0x04) {
            std::uint8_t v = r.u8();
            if (!r.failed()) p.cache_as_bitmap = v != 0;
        }
        if (f2 & 0x20) {
            std::uint8_t v = r.u8();
            if (!r.failed()) p.visible = v != 0;
        }
        if (f2 & 0x40) {
            Rgba bg = read_rgba(r);
            if (!r.failed()) p.opaque_background = Rgba{bg.r, bg.g, bg.b, 255};
        }
    }
    if ((f & 0x80) && !r.failed()) p.clip_actions = read_clip_actions(r, swf_version);
    return p;
}

}  // namespace tavrin::swf
