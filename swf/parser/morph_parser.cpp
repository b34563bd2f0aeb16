/*
 * Parses DefineMorphShape and DefineMorphShape2 bodies into a start shape and an end shape that
 * share an id and a style layout. A local class reads each style list once and fills start and end
 * values side by side, since each stored style holds both. The start edges follow the styles. A
 * 32-bit offset, counted from just after itself, points to the end edges, which are read with a
 * fresh reader. Both edge lists draw on the same record budget.
 */
#include "parser/morph_parser.h"

#include <algorithm>
#include <string>

#include "parser/records.h"

namespace tavrin::swf {
namespace {

// Reads the morph's style lists into the start and end shapes at once: each
// stored style holds its start value followed by its end value.
class MorphStyles final {
public:
    MorphStyles(Reader& r, int version, const Limits& limits, const BitmapLookup& bitmaps)
        : r_(r), version_(version), limits_(limits), bitmaps_(bitmaps) {}

    bool read(StyleSet& a, StyleSet& b);
    const std::string& error() const { return error_; }

private:
    bool read_fill(FillStyle& a, FillStyle& b);
    bool read_gradient(FillStyle& a, FillStyle& b);
    bool read_line(LineStyle& a, LineStyle& b);
    bool count(std::size_t& n, const char* what);

    Reader& r_;
    int version_;
    const Limits& limits_;
    const BitmapLookup& bitmaps_;
    // Set only when a style is refused for its content, not when the data runs out; the caller
    // then falls back to a generic message.
    std::string error_;
};

bool MorphStyles::count(std::size_t& n, const char* what) {
    n = r_.u8();
    // 0xFF is an escape: the real count follows in 16 bits, so bytes FF 2C 01 give 300.
    if (n == 0xFF) n = r_.u16();
    // Comparing with the bytes left keeps a large count from resizing the lists far beyond what
    // the data could describe, since each style takes at least one byte.
    if (n > limits_.max_styles_per_shape || n > r_.remaining()) {
        error_ = std::string(what) + " style count " + std::to_string(n) + " exceeds the data";
        return false;
    }
    return true;
}

bool MorphStyles::read_gradient(FillStyle& a, FillStyle& b) {
    a.matrix = read_matrix(r_);
    b.matrix = read_matrix(r_);
    std::uint8_t flags = r_.u8();
    // The top two bits pick the spread: 1 reflects, 2 repeats, and 0 or 3 pads.
    Spread spread = (flags >> 6) == 1 ? Spread::reflect : (flags >> 6) == 2 ? Spread::repeat : Spread::pad;
    a.spread = b.spread = spread;
    a.linear_rgb = b.linear_rgb = ((flags >> 4) & 3) == 1;
    // The low four bits count the stops; each start stop is read before its end stop.
    for (unsigned i = 0, n = flags & 0x0F; i < n && !r_.failed(); ++i) {
        GradientStop sa, sb;
        sa.ratio = r_.u8();
        sa.color = read_rgba(r_);
        sb.ratio = r_.u8();
        sb.color = read_rgba(r_);
        a.stops.push_back(sa);
        b.stops.push_back(sb);
    }
    // Only focal gradients carry a focal point, clamped to -1..1 for each shape.
    if (a.kind == FillKind::focal) {
        a.focal = std::clamp(r_.fixed8(), -1.0, 1.0);
        b.focal = std::clamp(r_.fixed8(), -1.0, 1.0);
    }
    return !r_.failed();
}

bool MorphStyles::read_fill(FillStyle& a, FillStyle& b) {
    std::uint8_t type = r_.u8();
    switch (type) {
        case 0x00:
            a.kind = b.kind = FillKind::solid;
            a.color = read_rgba(r_);
            b.color = read_rgba(r_);
            return !r_.failed();
        case 0x10:
        case 0x12:
        case 0x13:
            a.kind = b.kind = type == 0x10 ? FillKind::linear : type == 0x12 ? FillKind::radial : FillKind::focal;
            return read_gradient(a, b);
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            a.kind = b.kind = FillKind::bitmap;
            // Types 0x40 and 0x42 repeat while odd types clip; 0x40 and 0x41 are smoothed.
            a.repeat = b.repeat = (type & 1) == 0;
            a.smooth = b.smooth = (type & 2) == 0;
            a.bitmap_id = b.bitmap_id = r_.u16();
            a.matrix = read_matrix(r_);
            b.matrix = read_matrix(r_);
            // Both shapes hold the same bitmap, looked up once when a lookup is given.
            if (bitmaps_) a.bitmap = b.bitmap = bitmaps_(a.bitmap_id);
            return !r_.failed();
        default: error_ = "unknown fill style type " + std::to_string(type); return false;
    }
}

bool MorphStyles::read_line(LineStyle& a, LineStyle& b) {
    a.width = r_.u16();
    b.width = r_.u16();
    // Version 1 lines hold only widths and colours.
    if (version_ < 2) {
        a.color = read_rgba(r_);
        b.color = read_rgba(r_);
        return !r_.failed();
    }
    // The version 2 bit fields, in order: start cap, join, has-fill, three scale and hinting bits,
    // five reserved bits, no-close, end cap.
    unsigned start_cap = r_.ubits(2);
    a.join = b.join = static_cast<std::uint8_t>(r_.ubits(2));
    bool has_fill = r_.flag();
    r_.ubits(3);  // no-h-scale, no-v-scale, pixel hinting
    r_.ubits(5);
    a.no_close = b.no_close = r_.flag();
    r_.ubits(2);  // end cap: drawn like the start cap
    a.cap = b.cap = start_cap == 1 ? Cap::none : start_cap == 2 ? Cap::square : Cap::round;
    // Join 2 carries a miter limit, raised to at least 1.
    if (a.join == 2) a.miter_limit = b.miter_limit = std::max(1.0, r_.fixed8());
    if (!has_fill) {
        a.color = read_rgba(r_);
        b.color = read_rgba(r_);
        return !r_.failed();
    }
    FillStyle fa, fb;
    if (!read_fill(fa, fb)) return false;
    // A stroke with a solid fill becomes a plain colour; other fills keep the whole style.
    if (fa.kind == FillKind::solid) {
        a.color = fa.color;
        b.color = fb.color;
    } else {
        a.fill = fa;
        b.fill = fb;
    }
    return !r_.failed();
}

bool MorphStyles::read(StyleSet& a, StyleSet& b) {
    std::size_t n = 0;
    if (!count(n, "fill")) return false;
    a.fills.resize(n);
    b.fills.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!read_fill(a.fills[i], b.fills[i])) return false;
    if (!count(n, "line")) return false;
    a.lines.resize(n);
    b.lines.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!read_line(a.lines[i], b.lines[i])) return false;
    return !r_.failed();
}

}  // namespace

tavrin::Expected<std::shared_ptr<const MorphShape>> parse_define_morph_shape(std::span<const std::uint8_t> body,
                                                                             int version, const Limits& limits,
                                                                             std::size_t& record_budget,
                                                                             const BitmapLookup& bitmaps) {
    Reader r(body);
    auto start = std::make_shared<Shape>();
    auto end = std::make_shared<Shape>();
    auto morph = std::make_shared<MorphShape>();
    morph->id = start->id = end->id = r.u16();
    const std::string name = "DefineMorphShape " + std::to_string(morph->id) + ": ";
    start->version = end->version = version >= 2 ? 4 : 3;
    start->bounds = read_rect(r);
    end->bounds = read_rect(r);
    if (version >= 2) {
        read_rect(r);  // edge bounds, start and end
        read_rect(r);
        r.u8();  // stroke scaling flags
    }
    const std::uint32_t offset = r.u32();
    // The end-edge offset counts from the byte after it, so that position is kept.
    const std::size_t edges_at = r.pos();
    start->style_sets.emplace_back();
    end->style_sets.emplace_back();
    MorphStyles styles(r, version, limits, bitmaps);
    // A style read fails either by running out of data or by refusing a value; both end the parse.
    if (!styles.read(start->style_sets[0], end->style_sets[0]) || r.failed())
        return tavrin::Error{name + (styles.error().empty() ? "truncated styles" : styles.error())};
    if (auto ok = read_shape_edges(r, limits, record_budget, *start); !ok)
        return tavrin::Error{name + ok.error().message};
    // Comparing against the bytes after edges_at, rather than adding the offset to it, keeps a
    // large offset from wrapping the sum.
    if (offset > body.size() - edges_at) return tavrin::Error{name + "end edges past the end of the tag"};
    Reader rest(body.subspan(edges_at + offset));
    if (auto ok = read_shape_edges(rest, limits, record_budget, *end); !ok)
        return tavrin::Error{name + ok.error().message};
    morph->start = std::move(start);
    morph->end = std::move(end);
    return std::shared_ptr<const MorphShape>(std::move(morph));
}

}  // namespace tavrin::swf
