#include "parser/filter_parser.h"

#include "parser/records.h"

namespace tavrin::swf {
namespace {

double fixed16(Reader& r) { return r.s32() / 65536.0; }

// The flags shadows, glows and bevels share: inner, knockout, and whether
// the object itself is drawn (the composite-source bit).
void set_composite_flags(Filter& f, std::uint8_t flags) {
    f.inner = flags & 0x80;
    f.knockout = flags & 0x40;
    f.hide_object = !(flags & 0x20);
}

// Drop shadow and glow share their flags: inner, knockout, composite
// source (the object drawn with its shadow), then five bits of passes.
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
    const std::uint8_t flags = r.u8();
    set_composite_flags(f, flags);
    f.passes = flags & 0x1F;
    return f;
}

Filter read_blur(Reader& r) {
    Filter f;
    f.kind = Filter::Kind::blur;
    f.blur_x = fixed16(r);
    f.blur_y = fixed16(r);
    f.passes = r.u8() >> 3;
    return f;
}

// What a bevel and the gradient kinds hold after their colours: blur,
// light, strength and a bevel's flags.
void read_bevel_shape(Reader& r, Filter& f) {
    f.blur_x = fixed16(r);
    f.blur_y = fixed16(r);
    f.angle = fixed16(r);
    f.distance = fixed16(r);
    f.strength = r.fixed8();
    const std::uint8_t flags = r.u8();
    set_composite_flags(f, flags);
    f.on_top = flags & 0x10;
    f.passes = flags & 0x0F;
}

// Files hold the highlight colour first, then the shadow's.
Filter read_bevel(Reader& r) {
    Filter f;
    f.kind = Filter::Kind::bevel;
    f.highlight = read_rgba(r);
    f.color = read_rgba(r);
    read_bevel_shape(r, f);
    return f;
}

// Gradient glows and bevels: the colours, then their ratios, then what a
// bevel holds, with a bevel's flags.
Filter read_gradient(Reader& r, Filter::Kind kind) {
    Filter f;
    f.kind = kind;
    const unsigned n = r.u8();
    f.gradient.resize(n);
    for (auto& g : f.gradient) g.color = read_rgba(r);
    for (auto& g : f.gradient) g.ratio = r.u8();
    read_bevel_shape(r, f);
    return f;
}

Filter read_convolution(Reader& r) {
    Filter f;
    f.kind = Filter::Kind::convolution;
    f.kernel_x = r.u8();
    f.kernel_y = r.u8();
    f.divisor = r.f32();
    f.bias = r.f32();
    f.kernel.resize(static_cast<std::size_t>(f.kernel_x) * f.kernel_y);
    for (float& v : f.kernel) v = r.f32();
    f.color = read_rgba(r);
    const std::uint8_t flags = r.u8();
    f.clamp = flags & 0x02;
    f.preserve_alpha = flags & 0x01;
    return f;
}

Filter read_color_matrix(Reader& r) {
    Filter f;
    f.kind = Filter::Kind::color_matrix;
    for (float& v : f.matrix) v = r.f32();
    return f;
}

}  // namespace

bool read_filters(Reader& r, std::vector<Filter>& out) {
    unsigned n = r.u8();
    for (unsigned i = 0; i < n && !r.failed(); ++i) {
        switch (r.u8()) {
            case 0: out.push_back(read_shadow(r, false)); break;
            case 1: out.push_back(read_blur(r)); break;
            case 2: out.push_back(read_shadow(r, true)); break;
            case 3: out.push_back(read_bevel(r)); break;
            case 4: out.push_back(read_gradient(r, Filter::Kind::gradient_glow)); break;
            case 5: out.push_back(read_convolution(r)); break;
            case 7: out.push_back(read_gradient(r, Filter::Kind::gradient_bevel)); break;
            case 6: out.push_back(read_color_matrix(r)); break;
            default: return false;
        }
    }
    return !r.failed();
}

BlendMode blend_mode_from_number(int n) {
    return n >= 1 && n <= static_cast<int>(BlendMode::hardlight) ? static_cast<BlendMode>(n) : BlendMode::normal;
}

}  // namespace tavrin::swf
