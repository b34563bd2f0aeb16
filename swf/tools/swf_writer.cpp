/*
 * Builds SWF bytes. BitWriter packs bit fields most significant bit first and writes little-endian
 * integers, strings and records; each byte-level write first pads a partial byte with zeros, so
 * bit and byte fields mix freely. Free functions wrap a body in a tag header and build placement,
 * removal, action, export, label and sprite tags. MovieWriter gathers tags and adds the file
 * header and End tag, optionally compressing with zlib.
 */
#include "tools/swf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin::swf::writer {

// Writes the low n bits of v, highest first, flushing each completed byte; ubits(5, 3) appends the
// bits 101.
void BitWriter::ubits(std::uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
        cur_ = static_cast<std::uint8_t>((cur_ << 1) | ((v >> i) & 1u));
        if (++used_ == 8) {
            out_.push_back(cur_);
            cur_ = 0;
            used_ = 0;
        }
    }
}

// Moves the pending bits to the top of the byte and fills the rest with zeros, so a pending 101
// becomes 0xA0.
void BitWriter::align() {
    if (used_ == 0) return;
    out_.push_back(static_cast<std::uint8_t>(cur_ << (8 - used_)));
    cur_ = 0;
    used_ = 0;
}

void BitWriter::u8(std::uint8_t v) {
    align();
    out_.push_back(v);
}
void BitWriter::u16(std::uint16_t v) {
    u8(v & 0xFF);
    u8(v >> 8);
}
void BitWriter::u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
}
void BitWriter::cstring(const std::string& s) {
    align();
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
}
void BitWriter::bytes(const std::vector<std::uint8_t>& b) {
    align();
    out_.insert(out_.end(), b.begin(), b.end());
}
void BitWriter::rgb(Rgba c) {
    u8(c.r);
    u8(c.g);
    u8(c.b);
}
void BitWriter::rgba(Rgba c) {
    rgb(c);
    u8(c.a);
}

// Flushes the last partial byte, then moves the buffer out rather than copying it.
std::vector<std::uint8_t> BitWriter::take() {
    align();
    return std::move(out_);
}

// Smallest width, capped at 32, whose two's-complement range -2^(n-1) to 2^(n-1) - 1 holds v: 0
// and -1 need 1, 1 needs 2, 255 needs 9, 8000 needs 14.
unsigned signed_bits(std::int64_t v) {
    unsigned n = 1;
    while (n < 32 && (v < -(std::int64_t{1} << (n - 1)) || v >= (std::int64_t{1} << (n - 1)))) ++n;
    return n;
}

void BitWriter::rect(const Rect& r) {
    align();
    // All four edges share one width in a 5-bit field; a 400 px stage (0 to 8000 twips) uses 14
    // bits each, 61 bits in all, padded to 8 bytes.
    unsigned n = std::max({signed_bits(r.x_min), signed_bits(r.x_max), signed_bits(r.y_min), signed_bits(r.y_max)});
    ubits(n, 5);
    sbits(r.x_min, n);
    sbits(r.x_max, n);
    sbits(r.y_min, n);
    sbits(r.y_max, n);
    align();
}

namespace {
std::int32_t fixed16(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }
std::int32_t fixed8(double v) { return static_cast<std::int32_t>(std::lround(v * 256.0)); }
}  // namespace

// The scale and the rotate-skew pairs are written as 16.16 fixed values only when they differ from
// the identity; 0.5 becomes 32768 and needs 17 bits. The translation field is always present, with
// width 0 when both offsets are zero.
void BitWriter::matrix(const Matrix& m) {
    align();
    bool scale = m.a != 1 || m.d != 1;
    ubits(scale, 1);
    if (scale) {
        unsigned n = std::max(signed_bits(fixed16(m.a)), signed_bits(fixed16(m.d)));
        ubits(n, 5);
        sbits(fixed16(m.a), n);
        sbits(fixed16(m.d), n);
    }
    bool rotate = m.b != 0 || m.c != 0;
    ubits(rotate, 1);
    if (rotate) {
        unsigned n = std::max(signed_bits(fixed16(m.b)), signed_bits(fixed16(m.c)));
        ubits(n, 5);
        sbits(fixed16(m.b), n);
        sbits(fixed16(m.c), n);
    }
    auto tx = static_cast<std::int32_t>(std::lround(m.tx)), ty = static_cast<std::int32_t>(std::lround(m.ty));
    unsigned n = (tx == 0 && ty == 0) ? 0 : std::max(signed_bits(tx), signed_bits(ty));
    ubits(n, 5);
    sbits(tx, n);
    sbits(ty, n);
    align();
}

// Multipliers are 8.8 fixed (1.0 is 256) and adds are rounded integers. Each group is left out
// when it is all 256 or all 0, but the shared 4-bit width still covers every term.
void BitWriter::cxform(const ColorTransform& c, bool alpha) {
    align();
    std::vector<std::int32_t> mult{fixed8(c.r_mult), fixed8(c.g_mult), fixed8(c.b_mult)};
    std::vector<std::int32_t> add{std::int32_t(std::lround(c.r_add)), std::int32_t(std::lround(c.g_add)),
                                  std::int32_t(std::lround(c.b_add))};
    if (alpha) {
        mult.push_back(fixed8(c.a_mult));
        add.push_back(std::int32_t(std::lround(c.a_add)));
    }
    bool has_mult = std::any_of(mult.begin(), mult.end(), [](std::int32_t v) { return v != 256; });
    bool has_add = std::any_of(add.begin(), add.end(), [](std::int32_t v) { return v != 0; });
    unsigned n = 1;
    for (auto v : mult) n = std::max(n, signed_bits(v));
    for (auto v : add) n = std::max(n, signed_bits(v));
    ubits(has_add, 1);
    ubits(has_mult, 1);
    ubits(n, 4);
    if (has_mult)
        for (auto v : mult) sbits(v, n);
    if (has_add)
        for (auto v : add) sbits(v, n);
    align();
}

std::vector<std::uint8_t> tag(TagCode code, const std::vector<std::uint8_t>& body) {
    return tag(to_underlying(code), body);
}

// The short form puts the code in the top 10 bits and the length in the low 6 when the body has
// fewer than 63 bytes, so an empty ShowFrame (code 1) becomes 40 00. A length of 0x3F means a
// 32-bit length follows; DefineSprite always takes this form.
std::vector<std::uint8_t> tag(std::uint16_t code, const std::vector<std::uint8_t>& body) {
    BitWriter w;
    if (body.size() < 0x3F && code != to_underlying(TagCode::DefineSprite)) {
        w.u16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        w.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
        w.u32(static_cast<std::uint32_t>(body.size()));
    }
    w.bytes(body);
    return w.take();
}

namespace {
void fixed16(BitWriter& w, double v) {
    w.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}

// Maps each kind to the format's filter ID, which does not follow the enum's order: convolution is
// 5 and color_matrix 6.
std::uint8_t filter_code(Filter::Kind k) {
    switch (k) {
        case Filter::Kind::drop_shadow: return 0;
        case Filter::Kind::blur: return 1;
        case Filter::Kind::glow: return 2;
        case Filter::Kind::bevel: return 3;
        case Filter::Kind::color_matrix: return 6;
        case Filter::Kind::gradient_glow: return 4;
        case Filter::Kind::convolution: return 5;
        case Filter::Kind::gradient_bevel: return 7;
    }
    return 0;
}

// Copies the float's IEEE bits unchanged and writes them little-endian.
void f32(BitWriter& w, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    w.u32(bits);
}

// After the ID byte the layout depends on the kind. Colour-matrix and convolution filters are
// written whole and return early. Blur writes its radii and puts passes in the top five bits of
// its last byte. The rest share colours, radii, angle and distance (except glow), an 8.8 strength
// and a flags byte.
void write_filter(BitWriter& w, const Filter& f) {
    w.u8(filter_code(f.kind));
    if (f.kind == Filter::Kind::color_matrix) {
        for (float v : f.matrix) f32(w, v);
        return;
    }
    if (f.kind == Filter::Kind::convolution) {
        w.u8(static_cast<std::uint8_t>(f.kernel_x));
        w.u8(static_cast<std::uint8_t>(f.kernel_y));
        f32(w, f.divisor);
        f32(w, f.bias);
        for (float v : f.kernel) f32(w, v);
        w.rgba(f.color);
        w.u8(static_cast<std::uint8_t>((f.clamp ? 0x02 : 0) | (f.preserve_alpha ? 0x01 : 0)));
        return;
    }
    const bool gradient = f.kind == Filter::Kind::gradient_glow || f.kind == Filter::Kind::gradient_bevel;
    // Gradient glow and bevel list all colours first, then all ratios, and write no single colour
    // below.
    if (gradient) {
        w.u8(static_cast<std::uint8_t>(f.gradient.size()));
        for (const auto& g : f.gradient) w.rgba(g.color);
        for (const auto& g : f.gradient) w.u8(g.ratio);
    }
    if (f.kind == Filter::Kind::blur) {
        fixed16(w, f.blur_x);
        fixed16(w, f.blur_y);
        w.u8(static_cast<std::uint8_t>((f.passes & 0x1F) << 3));
        return;
    }
    const bool bevel = f.kind == Filter::Kind::bevel || gradient, glow = f.kind == Filter::Kind::glow;
    if (f.kind == Filter::Kind::bevel) w.rgba(f.highlight);
    if (!gradient) w.rgba(f.color);
    fixed16(w, f.blur_x);
    fixed16(w, f.blur_y);
    if (!glow) {
        fixed16(w, f.angle);
        fixed16(w, f.distance);
    }
    w.u16(static_cast<std::uint16_t>(std::lround(f.strength * 256)));
    // 0x20 is set unless hide_object is set. Bevel-type filters use bit 0x10 for on_top and keep 4
    // bits of passes; the others keep 5.
    const int flags = (f.inner ? 0x80 : 0) | (f.knockout ? 0x40 : 0) | (f.hide_object ? 0 : 0x20);
    if (bevel) w.u8(static_cast<std::uint8_t>(flags | (f.on_top ? 0x10 : 0) | (f.passes & 0x0F)));
    else w.u8(static_cast<std::uint8_t>(flags | (f.passes & 0x1F)));
}
}  // namespace

std::vector<std::uint8_t> place_object(const Place& p) {
    BitWriter w;
    // PlaceObject3 is used only when a field that only it carries is set (filters, blend, bitmap
    // caching, visibility); otherwise PlaceObject2.
    bool v3 = p.visible || !p.filters.empty() || p.blend || p.cache_as_bitmap;
    std::uint8_t f = (p.move ? 0x01 : 0) | (p.character ? 0x02 : 0) | (p.matrix ? 0x04 : 0) | (p.color ? 0x08 : 0) |
                     (p.ratio ? 0x10 : 0) | (p.name ? 0x20 : 0) | (p.clip_depth ? 0x40 : 0) |
                     (p.clip_events.empty() ? 0 : 0x80);
    w.u8(f);
    // Second flag byte: 0x20 visibility, 0x04 bitmap caching, 0x02 blend mode, 0x01 filter list.
    if (v3)
        w.u8(static_cast<std::uint8_t>((p.visible ? 0x20 : 0) | (p.cache_as_bitmap ? 0x04 : 0) | (p.blend ? 0x02 : 0) |
                                       (p.filters.empty() ? 0 : 0x01)));
    // The fields follow in the same order as the flag bits.
    w.u16(p.depth);
    if (p.character) w.u16(*p.character);
    if (p.matrix) w.matrix(*p.matrix);
    if (p.color) w.cxform(*p.color, true);
    if (p.ratio) w.u16(*p.ratio);
    if (p.name) w.cstring(*p.name);
    if (p.clip_depth) w.u16(*p.clip_depth);
    if (!p.filters.empty()) {
        w.u8(static_cast<std::uint8_t>(p.filters.size()));
        for (const auto& filter : p.filters) write_filter(w, filter);
    }
    if (p.blend) w.u8(*p.blend);
    if (p.cache_as_bitmap) w.u8(*p.cache_as_bitmap ? 1 : 0);
    if (p.visible) w.u8(*p.visible ? 1 : 0);
    // Clip actions hold a zero reserved word and the union of all event masks, then one record per
    // handler (mask, code size, code), then a zero mask that ends the list.
    if (!p.clip_events.empty()) {
        std::uint32_t all = 0;
        for (const auto& [events, code] : p.clip_events) all |= events;
        w.u16(0);
        w.u32(all);
        for (const auto& [events, code] : p.clip_events) {
            w.u32(events);
            w.u32(static_cast<std::uint32_t>(code.size()));
            w.bytes(code);
        }
        w.u32(0);
    }
    return tag(v3 ? TagCode::PlaceObject3 : TagCode::PlaceObject2, w.take());
}

std::vector<std::uint8_t> remove_object(std::uint16_t depth) {
    BitWriter w;
    w.u16(depth);
    return tag(TagCode::RemoveObject2, w.take());
}

std::vector<std::uint8_t> do_action(const std::vector<std::uint8_t>& code) { return tag(TagCode::DoAction, code); }

std::vector<std::uint8_t> export_assets(std::uint16_t id, const std::string& name) {
    BitWriter w;
    w.u16(1);
    w.u16(id);
    w.cstring(name);
    return tag(TagCode::ExportAssets, w.take());
}

std::vector<std::uint8_t> frame_label(const std::string& label) {
    BitWriter w;
    w.cstring(label);
    return tag(TagCode::FrameLabel, w.take());
}

std::vector<std::uint8_t> show_frame() { return tag(TagCode::ShowFrame, {}); }

void TimelineWriter::add(const std::vector<std::uint8_t>& t) { out_.insert(out_.end(), t.begin(), t.end()); }

// The frame count feeds the sprite header in define_sprite.
void TimelineWriter::show_frame() {
    add(writer::show_frame());
    ++frames_;
}

// The body is the id, the frame count, the sprite's own tags and its own End tag.
std::vector<std::uint8_t> define_sprite(std::uint16_t id, const TimelineWriter& t) {
    BitWriter w;
    w.u16(id);
    w.u16(static_cast<std::uint16_t>(t.frames()));
    w.bytes(t.bytes());
    w.bytes(tag(TagCode::End, {}));
    return tag(TagCode::DefineSprite, w.take());
}

// Stage size is kept in twips, 20 per pixel, so 400 px becomes 8000.
MovieWriter::MovieWriter(int version, int width_px, int height_px, double fps)
    : version_(version), frame_{0, width_px * 20, 0, height_px * 20}, fps_(fps) {}

std::vector<std::uint8_t> MovieWriter::finish(bool compress) const {
    BitWriter head;
    head.rect(frame_);
    // Frame rate is 8.8 fixed, so 12 fps is written as 3072.
    head.u16(static_cast<std::uint16_t>(std::lround(fps_ * 256)));
    head.u16(static_cast<std::uint16_t>(frames_));
    std::vector<std::uint8_t> body = head.take();
    body.insert(body.end(), out_.begin(), out_.end());
    auto end = tag(TagCode::End, {});
    body.insert(body.end(), end.begin(), end.end());

    // The length in the header counts the 8-byte header and the uncompressed body, even when the
    // body is compressed.
    std::uint32_t total = static_cast<std::uint32_t>(body.size() + 8);
    std::vector<std::uint8_t> file{static_cast<std::uint8_t>(compress ? 'C' : 'F'),
                                   'W',
                                   'S',
                                   static_cast<std::uint8_t>(version_),
                                   static_cast<std::uint8_t>(total),
                                   static_cast<std::uint8_t>(total >> 8),
                                   static_cast<std::uint8_t>(total >> 16),
                                   static_cast<std::uint8_t>(total >> 24)};
    if (!compress) {
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
    // compressBound gives room for the worst case, and compress2 lowers len to the bytes actually
    // used; the first 8 bytes are never compressed.
    uLongf len = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> packed(len);
    compress2(packed.data(), &len, body.data(), static_cast<uLong>(body.size()), Z_BEST_COMPRESSION);
    file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(len));
    return file;
}

FillStyle solid(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
}

FillStyle linear_gradient(const Matrix& m, std::vector<GradientStop> stops) {
    FillStyle f;
    f.kind = FillKind::linear;
    f.matrix = m;
    f.stops = std::move(stops);
    return f;
}

FillStyle radial_gradient(const Matrix& m, std::vector<GradientStop> stops, double focal) {
    FillStyle f;
    // Any nonzero focal point selects the focal radial type.
    f.kind = focal != 0 ? FillKind::focal : FillKind::radial;
    f.matrix = m;
    f.stops = std::move(stops);
    f.focal = focal;
    return f;
}

Matrix gradient_box(double cx, double cy, double w, double h, double angle) {
    // The gradient square spans 32768 units, so scaling by w / 32768 stretches it to w; an
    // 8000-wide box gives sx ≈ 0.244. The square is rotated by angle and its centre moved to (cx,
    // cy).
    double sx = w / 32768.0, sy = h / 32768.0;
    double c = std::cos(angle), s = std::sin(angle);
    Matrix m;
    m.a = sx * c;
    m.b = sx * s;
    m.c = -sy * s;
    m.d = sy * c;
    m.tx = cx;
    m.ty = cy;
    return m;
}

Matrix translate(double x, double y) {
    Matrix m;
    m.tx = x;
    m.ty = y;
    return m;
}

}  // namespace tavrin::swf::writer
