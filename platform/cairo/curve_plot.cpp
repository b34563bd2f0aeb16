// The loudness picture: one band per minute of recording, the curve filled
// from the bottom, pauses shaded behind it, each row's start a numbered
// line. Drawn with cairo into memory and written with our own PNG writer,
// since the Windows build's cairo has no PNG support.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "cairo/png_file.h"
#include "tavrin/platform/plot.h"

namespace tavrin::platform {

namespace {

// Width of the whole picture in pixels; kMargin is left free on each side, so every band's time
// axis spans 1600 - 40 = 1560 pixels.
constexpr int kWidth = 1600;
// Height of one row: the curve and shading use the top kBand - 20 pixels, and the rest holds the
// row's start time below them.
constexpr int kBand = 140;
constexpr int kMargin = 20;
// A level at or below this draws at zero height, 0 dB at full height, and levels in between
// linearly.
constexpr double kFloorDb = -70.0;

struct Band {
    double t0, t1;
    int top;
    // Maps a time in [t0, t1] linearly onto the drawable width, e.g. t0 = 60, t1 = 120, t = 90
    // gives 20 + 0.5 * 1560 = 800.
    double x(double t) const { return kMargin + (t - t0) / (t1 - t0) * (kWidth - 2 * kMargin); }
};

// Paints in a fixed order: pause shading, then the filled curve, then marks and the time label, so
// each later layer lies over the earlier ones.
void DrawBand(cairo_t* cr, const CurvePlot& p, const Band& b) {
    cairo_set_source_rgb(cr, 0.85, 0.9, 1.0);
    for (const auto& s : p.shaded) {
        if (s.end < b.t0 || s.start > b.t1) continue;
        double x0 = b.x(std::max(s.start, b.t0)), x1 = b.x(std::min(s.end, b.t1));
        // Every shaded span is clipped to the band and kept at least one pixel wide, so a very
        // short pause still shows; all of them become one path, filled once below.
        cairo_rectangle(cr, x0, b.top, std::max(1.0, x1 - x0), kBand - 20);
    }
    cairo_fill(cr);
    const double bottom = b.top + kBand - 20;
    cairo_move_to(cr, b.x(b.t0), bottom);
    // Sample i lies at i * step_seconds; with step 0.5 and a band of 60 to 120 s, samples 120 up
    // to 240 are drawn, fewer when the recording ends earlier.
    auto first = static_cast<std::size_t>(std::max(0.0, b.t0 / p.step_seconds));
    auto last = std::min(p.level_db.size(), static_cast<std::size_t>(b.t1 / p.step_seconds) + 1);
    for (std::size_t i = first; i < last; ++i) {
        // (-35 + 70) / 70 = 0.5, so -35 dB rises half of kBand - 24 = 58 pixels above the bottom.
        double level = std::clamp((p.level_db[i] - kFloorDb) / -kFloorDb, 0.0, 1.0);
        cairo_line_to(cr, b.x(i * p.step_seconds), bottom - level * (kBand - 24));
    }
    // The path drops back to the bottom where the band or the data ends, whichever comes first, so
    // the last row's fill stops with the recording.
    cairo_line_to(cr, b.x(std::min(b.t1, last * p.step_seconds)), bottom);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.25, 0.35, 0.45);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_font_size(cr, 11);
    for (const auto& m : p.marks) {
        // Half-open test: a mark exactly at a row boundary is drawn once, in the later row.
        if (m.at < b.t0 || m.at >= b.t1) continue;
        cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
        cairo_move_to(cr, b.x(m.at), b.top);
        cairo_line_to(cr, b.x(m.at), bottom);
        cairo_stroke(cr);
        cairo_move_to(cr, b.x(m.at) + 2, b.top + 10);
        cairo_show_text(cr, m.label.c_str());
    }
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    char when[32];
    // The band's start as minutes and seconds, e.g. t0 = 125 gives "2:05".
    std::snprintf(when, sizeof when, "%d:%02d", static_cast<int>(b.t0) / 60, static_cast<int>(b.t0) % 60);
    cairo_move_to(cr, kMargin, bottom + 14);
    cairo_show_text(cr, when);
}

}  // namespace

Expected<void> write_curve_plot(const CurvePlot& p, const std::string& path, double seconds_per_row) {
    const double length = p.level_db.size() * p.step_seconds;
    // A recording of a few hours still makes a picture of bounded size.
    const int bands = std::clamp(static_cast<int>(std::ceil(length / seconds_per_row)), 1, 180);
    // Band i starts at kMargin / 2 + i * kBand, leaving half a margin above the first and below
    // the last.
    const int height = bands * kBand + kMargin;
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return Error{"no memory for the picture"};
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (int i = 0; i < bands; ++i) {
        DrawBand(cr, p, Band{i * seconds_per_row, (i + 1) * seconds_per_row, kMargin / 2 + i * kBand});
    }
    // The context is destroyed and the surface flushed first, so all drawing is in memory before
    // its bytes are read.
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return write_png_rgb24(cairo_image_surface_get_data(surface.get()), kWidth, height,
                           cairo_image_surface_get_stride(surface.get()), path);
}

}  // namespace tavrin::platform
