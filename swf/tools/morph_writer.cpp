// DefineMorphShape tags for fixtures: a solid quadrilateral that moves,
// changes shape and changes colour between its start and its end.
#include <algorithm>

#include "tools/swf_writer.h"

namespace tavrin::swf::writer {
namespace {

// A SHAPE: one outline of straight edges from the first corner round, filled
// with style 1 on its right side (or no styles at all for the end's outline).
std::vector<std::uint8_t> outline(const std::array<std::pair<std::int32_t, std::int32_t>, 4>& pts, bool styled) {
    BitWriter w;
    w.ubits(styled ? 1 : 0, 4);  // fill bits
    w.ubits(0, 4);               // line bits
    w.ubits(0, 1);
    w.ubits(styled ? 0x05 : 0x01, 5);  // move, and fill1 on the start's
    unsigned n = std::max(signed_bits(pts[0].first), signed_bits(pts[0].second));
    w.ubits(n, 5);
    w.sbits(pts[0].first, n);
    w.sbits(pts[0].second, n);
    if (styled) w.ubits(1, 1);
    for (std::size_t i = 1; i <= pts.size(); ++i) {
        const auto& from = pts[i - 1];
        const auto& to = pts[i % pts.size()];
        std::int32_t dx = to.first - from.first, dy = to.second - from.second;
        unsigned bits = std::max({signed_bits(dx), signed_bits(dy), 2u});
        w.ubits(1, 1);  // edge
        w.ubits(1, 1);  // straight
        w.ubits(bits - 2, 4);
        w.ubits(1, 1);  // general line
        w.sbits(dx, bits);
        w.sbits(dy, bits);
    }
    w.ubits(0, 6);  // end of shape
    w.align();
    return w.take();
}

Rect bounds_of(const std::array<std::pair<std::int32_t, std::int32_t>, 4>& pts) {
    Rect r{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (const auto& [x, y] : pts) {
        r.x_min = std::min(r.x_min, x);
        r.x_max = std::max(r.x_max, x);
        r.y_min = std::min(r.y_min, y);
        r.y_max = std::max(r.y_max, y);
    }
    return r;
}

}  // namespace

std::vector<std::uint8_t> define_morph_quad(std::uint16_t id, const MorphQuad& start, const MorphQuad& end) {
    BitWriter w;
    w.u16(id);
    w.rect(bounds_of(start.corners));
    w.rect(bounds_of(end.corners));
    BitWriter styles;
    styles.u8(1);  // one fill
    styles.u8(0x00);
    styles.rgba(start.color);
    styles.rgba(end.color);
    styles.u8(0);  // no lines
    std::vector<std::uint8_t> head = styles.take();
    std::vector<std::uint8_t> first = outline(start.corners, true);
    w.u32(static_cast<std::uint32_t>(head.size() + first.size()));
    w.bytes(head);
    w.bytes(first);
    w.bytes(outline(end.corners, false));
    return tag(TagCode::DefineMorphShape, w.take());
}

}  // namespace tavrin::swf::writer
