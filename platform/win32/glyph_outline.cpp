#include "glyph_outline.h"

namespace tavrin::platform::win32 {

namespace {

// The font's y axis points up, the picture's down: the transform is set on
// the context while the outline is added.
void move_to(hb_draw_funcs_t*, void* cr, hb_draw_state_t*, float x, float y, void*) {
    cairo_move_to(static_cast<cairo_t*>(cr), x, y);
}

void line_to(hb_draw_funcs_t*, void* cr, hb_draw_state_t*, float x, float y, void*) {
    cairo_line_to(static_cast<cairo_t*>(cr), x, y);
}

void quadratic_to(hb_draw_funcs_t*, void* cr, hb_draw_state_t* st, float cx, float cy, float x, float y, void*) {
    // The same curve as a cubic: its control points two thirds of the way
    // from each end to the quadratic's one.
    const double x0 = st->current_x, y0 = st->current_y;
    cairo_curve_to(static_cast<cairo_t*>(cr), x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                   x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
}

void cubic_to(hb_draw_funcs_t*, void* cr, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) {
    cairo_curve_to(static_cast<cairo_t*>(cr), c1x, c1y, c2x, c2y, x, y);
}

void close_path(hb_draw_funcs_t*, void* cr, hb_draw_state_t*, void*) { cairo_close_path(static_cast<cairo_t*>(cr)); }

hb_draw_funcs_t* cairo_draw_funcs() {
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quadratic_to, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

}  // namespace

void append_glyph_outline(cairo_t* cr, hb_font_t* font, hb_codepoint_t glyph, double x, double y, double scale) {
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, -scale);
    hb_font_get_glyph_shape(font, glyph, cairo_draw_funcs(), cr);
    cairo_set_matrix(cr, &saved);
}

}  // namespace tavrin::platform::win32
