#include "parser/records.h"

namespace tavrin::swf {

Matrix Matrix::operator*(const Matrix& m) const {
    Matrix o;
    o.a = a * m.a + c * m.b;
    o.b = b * m.a + d * m.b;
    o.c = a * m.c + c * m.d;
    o.d = b * m.c + d * m.d;
    o.tx = a * m.tx + c * m.ty + tx;
    o.ty = b * m.tx + d * m.ty + ty;
    return o;
}

ColorTransform ColorTransform::operator*(const ColorTransform& in) const {
    ColorTransform o;
    o.r_mult = in.r_mult * r_mult;
    o.g_mult = in.g_mult * g_mult;
    o.b_mult = in.b_mult * b_mult;
    o.a_mult = in.a_mult * a_mult;
    o.r_add = in.r_add * r_mult + r_add;
    o.g_add = in.g_add * g_mult + g_add;
    o.b_add = in.b_add * b_mult + b_add;
    o.a_add = in.a_add * a_mult + a_add;
    return o;
}

namespace {
std::uint8_t channel(double v, double mult, double add) {
    double x = v * mult + add;
    if (!(x > 0)) return 0;
    if (x > 255) return 255;
    return static_cast<std::uint8_t>(x + 0.5);
}
}  // namespace

Rgba ColorTransform::apply(Rgba c) const {
    return {channel(c.r, r_mult, r_add), channel(c.g, g_mult, g_add), channel(c.b, b_mult, b_add),
            channel(c.a, a_mult, a_add)};
}

Rect read_rect(Reader& r) {
    r.align();
    unsigned n = r.ubits(5);
    Rect rect;
    rect.x_min = r.sbits(n);
    rect.x_max = r.sbits(n);
    rect.y_min = r.sbits(n);
    rect.y_max = r.sbits(n);
    r.align();
    return rect;
}

Matrix read_matrix(Reader& r) {
    r.align();
    Matrix m;
    if (r.flag()) {
        unsigned n = r.ubits(5);
        m.a = r.fbits(n);
        m.d = r.fbits(n);
    }
    if (r.flag()) {
        unsigned n = r.ubits(5);
        m.b = r.fbits(n);
        m.c = r.fbits(n);
    }
    unsigned n = r.ubits(5);
    m.tx = r.sbits(n);
    m.ty = r.sbits(n);
    r.align();
    return m;
}

ColorTransform read_cxform(Reader& r, bool with_alpha) {
    r.align();
    ColorTransform cx;
    bool has_add = r.flag();
    bool has_mult = r.flag();
    unsigned n = r.ubits(4);
    if (has_mult) {
        cx.r_mult = r.sbits(n) / 256.0;
        cx.g_mult = r.sbits(n) / 256.0;
        cx.b_mult = r.sbits(n) / 256.0;
        if (with_alpha) cx.a_mult = r.sbits(n) / 256.0;
    }
    if (has_add) {
        cx.r_add = r.sbits(n);
        cx.g_add = r.sbits(n);
        cx.b_add = r.sbits(n);
        if (with_alpha) cx.a_add = r.sbits(n);
    }
    r.align();
    return cx;
}

Rgba read_rgb(Reader& r) {
    Rgba c;
    c.r = r.u8();
    c.g = r.u8();
    c.b = r.u8();
    return c;
}

Rgba read_rgba(Reader& r) {
    Rgba c = read_rgb(r);
    c.a = r.u8();
    return c;
}

}  // namespace tavrin::swf
