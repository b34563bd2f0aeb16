#include "parser/shape_parser.h"

#include <algorithm>

#include "parser/records.h"

namespace tavrin::swf {
namespace {

class ShapeParser final {
public:
    ShapeParser(Reader& r, int version, const Limits& limits, std::size_t& budget, const BitmapLookup* bitmaps)
        : r_(r), version_(version), limits_(limits), budget_(budget), bitmaps_(bitmaps ? *bitmaps : BitmapLookup{}) {}

    tavrin::Expected<std::shared_ptr<const Shape>> parse();
    tavrin::Expected<std::shared_ptr<const Shape>> parse_glyph();
    tavrin::Expected<bool> parse_edges(Shape& shape);

private:
    bool read_fill(FillStyle& f);
    bool read_gradient(FillStyle& f);
    bool read_line(LineStyle& l);
    bool read_styles(StyleSet& set);
    bool read_records(Shape& shape);
    bool read_style_change(Shape& shape, unsigned flags);
    bool read_edge(Shape& shape);
    std::size_t count(bool extended_allowed);

    Reader& r_;
    int version_;
    const Limits& limits_;
    std::size_t& budget_;
    BitmapLookup bitmaps_;
    unsigned fill_bits_ = 0, line_bits_ = 0;
    std::int64_t x_ = 0, y_ = 0;
    std::string error_;
};

Rgba read_color(Reader& r, int version) { return version >= 3 ? read_rgba(r) : read_rgb(r); }

std::int32_t clamp_coord(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30));
}

std::size_t ShapeParser::count(bool extended_allowed) {
    std::size_t n = r_.u8();
    if (n == 0xFF && extended_allowed) n = r_.u16();
    return n;
}

bool ShapeParser::read_gradient(FillStyle& f) {
    f.matrix = read_matrix(r_);
    unsigned spread = r_.ubits(2);
    f.linear_rgb = r_.ubits(2) == 1;
    unsigned n = r_.ubits(4);
    f.spread = spread == 1 ? Spread::reflect : spread == 2 ? Spread::repeat : Spread::pad;
    for (unsigned i = 0; i < n && !r_.failed(); ++i) {
        GradientStop s;
        s.ratio = r_.u8();
        s.color = read_color(r_, version_);
        f.stops.push_back(s);
    }
    if (f.kind == FillKind::focal) f.focal = std::clamp(r_.fixed8(), -1.0, 1.0);
    return !r_.failed();
}

bool ShapeParser::read_fill(FillStyle& f) {
    std::uint8_t type = r_.u8();
    switch (type) {
        case 0x00:
            f.kind = FillKind::solid;
            f.color = read_color(r_, version_);
            return !r_.failed();
        case 0x10: f.kind = FillKind::linear; return read_gradient(f);
        case 0x12: f.kind = FillKind::radial; return read_gradient(f);
        case 0x13: f.kind = FillKind::focal; return read_gradient(f);
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            f.kind = FillKind::bitmap;
            f.repeat = (type & 1) == 0;
            f.smooth = (type & 2) == 0;
            f.bitmap_id = r_.u16();
            f.matrix = read_matrix(r_);
            if (bitmaps_) f.bitmap = bitmaps_(f.bitmap_id);
            return !r_.failed();
        default: error_ = "unknown fill style type " + std::to_string(type); return false;
    }
}

bool ShapeParser::read_line(LineStyle& l) {
    l.width = r_.u16();
    if (version_ < 4) {
        l.color = read_color(r_, version_);
        return !r_.failed();
    }
    unsigned start_cap = r_.ubits(2);
    l.join = static_cast<std::uint8_t>(r_.ubits(2));
    bool has_fill = r_.flag();
    r_.ubits(3);  // no-h-scale, no-v-scale, pixel hinting
    r_.ubits(5);
    l.no_close = r_.flag();
    r_.ubits(2);  // end cap: drawn like the start cap
    l.cap = start_cap == 1 ? Cap::none : start_cap == 2 ? Cap::square : Cap::round;
    if (l.join == 2) l.miter_limit = std::max(1.0, r_.fixed8());
    if (has_fill) {
        FillStyle f;
        if (!read_fill(f)) return false;
        if (f.kind == FillKind::solid) l.color = f.color;
        else l.fill = f;
    } else {
        l.color = read_rgba(r_);
    }
    return !r_.failed();
}

bool ShapeParser::read_styles(StyleSet& set) {
    std::size_t nf = count(version_ >= 2);
    if (nf > limits_.max_styles_per_shape || nf > r_.remaining()) {
        error_ = "fill style count " + std::to_string(nf) + " exceeds the data";
        return false;
    }
    set.fills.resize(nf);
    for (auto& f : set.fills)
        if (!read_fill(f)) return false;
    std::size_t nl = count(true);
    if (nl > limits_.max_styles_per_shape || nl > r_.remaining()) {
        error_ = "line style count " + std::to_string(nl) + " exceeds the data";
        return false;
    }
    set.lines.resize(nl);
    for (auto& l : set.lines)
        if (!read_line(l)) return false;
    fill_bits_ = r_.ubits(4);
    line_bits_ = r_.ubits(4);
    return !r_.failed();
}

bool ShapeParser::read_style_change(Shape& shape, unsigned flags) {
    ShapeRecord rec;
    rec.kind = ShapeRecord::Kind::style;
    if (flags & 0x01) {
        unsigned n = r_.ubits(5);
        x_ = r_.sbits(n);
        y_ = r_.sbits(n);
        rec.move = true;
    }
    if (flags & 0x02) {
        rec.set_fill0 = true;
        rec.fill0 = r_.ubits(fill_bits_);
    }
    if (flags & 0x04) {
        rec.set_fill1 = true;
        rec.fill1 = r_.ubits(fill_bits_);
    }
    if (flags & 0x08) {
        rec.set_line = true;
        rec.line = r_.ubits(line_bits_);
    }
    if ((flags & 0x10) && version_ >= 2) {
        StyleSet set;
        if (!read_styles(set)) return false;
        if (shape.style_sets.size() >= limits_.max_styles_per_shape) {
            error_ = "too many style changes in one shape";
            return false;
        }
        rec.style_set = static_cast<std::int32_t>(shape.style_sets.size());
        shape.style_sets.push_back(std::move(set));
    }
    rec.x = clamp_coord(x_);
    rec.y = clamp_coord(y_);
    shape.records.push_back(rec);
    return !r_.failed();
}

bool ShapeParser::read_edge(Shape& shape) {
    ShapeRecord rec;
    bool straight = r_.flag();
    unsigned n = r_.ubits(4) + 2;
    if (straight) {
        rec.kind = ShapeRecord::Kind::line;
        if (r_.flag()) {
            x_ += r_.sbits(n);
            y_ += r_.sbits(n);
        } else if (r_.flag()) {
            y_ += r_.sbits(n);
        } else {
            x_ += r_.sbits(n);
        }
    } else {
        rec.kind = ShapeRecord::Kind::curve;
        x_ += r_.sbits(n);
        y_ += r_.sbits(n);
        rec.cx = clamp_coord(x_);
        rec.cy = clamp_coord(y_);
        x_ += r_.sbits(n);
        y_ += r_.sbits(n);
    }
    x_ = clamp_coord(x_);
    y_ = clamp_coord(y_);
    rec.x = static_cast<std::int32_t>(x_);
    rec.y = static_cast<std::int32_t>(y_);
    shape.records.push_back(rec);
    return !r_.failed();
}

bool ShapeParser::read_records(Shape& shape) {
    for (;;) {
        if (budget_ == 0) {
            error_ = "too many shape records in the file";
            return false;
        }
        --budget_;
        bool edge = r_.flag();
        if (r_.failed()) break;
        if (edge) {
            if (!read_edge(shape)) break;
            continue;
        }
        unsigned flags = r_.ubits(5);
        if (flags == 0) return !r_.failed();
        if (!read_style_change(shape, flags)) break;
    }
    // A missing end record at the very end of the tag is tolerated.
    return error_.empty() && !shape.records.empty();
}

tavrin::Expected<std::shared_ptr<const Shape>> ShapeParser::parse() {
    auto shape = std::make_shared<Shape>();
    shape->version = version_;
    shape->id = r_.u16();
    shape->bounds = read_rect(r_);
    if (version_ == 4) {
        read_rect(r_);  // edge bounds
        shape->nonzero_winding = (r_.u8() & 0x04) != 0;
    }
    shape->style_sets.emplace_back();
    if (!read_styles(shape->style_sets[0]) || r_.failed()) {
        return tavrin::Error{"DefineShape " + std::to_string(shape->id) + ": " +
                             (error_.empty() ? "truncated styles" : error_)};
    }
    if (!read_records(*shape) && !error_.empty()) {
        return tavrin::Error{"DefineShape " + std::to_string(shape->id) + ": " + error_};
    }
    return std::shared_ptr<const Shape>(std::move(shape));
}

// A morph shape's start and end outlines: SHAPEs whose style indices point
// into the morph's own style lists.
tavrin::Expected<bool> ShapeParser::parse_edges(Shape& shape) {
    fill_bits_ = r_.ubits(4);
    line_bits_ = r_.ubits(4);
    if (!read_records(shape) && !error_.empty()) return tavrin::Error{error_};
    return true;
}

// A glyph is a SHAPE without styles, filled in the text's colour: here
// one opaque black fill, which the text's colour transform turns into it.
tavrin::Expected<std::shared_ptr<const Shape>> ShapeParser::parse_glyph() {
    auto shape = std::make_shared<Shape>();
    shape->style_sets.emplace_back();
    shape->style_sets[0].fills.push_back(FillStyle{});
    fill_bits_ = r_.ubits(4);
    line_bits_ = r_.ubits(4);
    if (!read_records(*shape) && !error_.empty()) return tavrin::Error{"glyph: " + error_};
    for (const auto& rec : shape->records) {
        int x = rec.x, y = rec.y;
        if (shape->bounds == Rect{}) shape->bounds = {x, x, y, y};
        shape->bounds.x_min = std::min(shape->bounds.x_min, x);
        shape->bounds.x_max = std::max(shape->bounds.x_max, x);
        shape->bounds.y_min = std::min(shape->bounds.y_min, y);
        shape->bounds.y_max = std::max(shape->bounds.y_max, y);
    }
    return std::shared_ptr<const Shape>(std::move(shape));
}

}  // namespace

tavrin::Expected<std::shared_ptr<const Shape>> parse_define_shape(std::span<const std::uint8_t> body, int version,
                                                                  const Limits& limits, std::size_t& record_budget,
                                                                  const BitmapLookup* bitmaps) {
    Reader r(body);
    ShapeParser p(r, version, limits, record_budget, bitmaps);
    return p.parse();
}

tavrin::Expected<std::shared_ptr<const Shape>> parse_glyph_shape(std::span<const std::uint8_t> body,
                                                                 const Limits& limits, std::size_t& record_budget) {
    Reader r(body);
    ShapeParser p(r, 1, limits, record_budget, nullptr);
    return p.parse_glyph();
}

tavrin::Expected<bool> read_shape_edges(Reader& r, const Limits& limits, std::size_t& record_budget, Shape& shape) {
    ShapeParser p(r, 1, limits, record_budget, nullptr);
    return p.parse_edges(shape);
}

}  // namespace tavrin::swf
