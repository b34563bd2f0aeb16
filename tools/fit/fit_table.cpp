#include "fit_table.h"

#include <cmath>

namespace tavrin::fit {

namespace {
constexpr const char* kVerseFace = "Surat_Tavrin";
constexpr int kSampleLines = 10;
}  // namespace

int ScreenFit::fitting() const {
    int n = 0;
    for (const CaptionFit& c : captions) n += c.fits ? 1 : 0;
    return n;
}

const CaptionFit* ScreenFit::worst() const {
    const CaptionFit* w = nullptr;
    for (const CaptionFit& c : captions) {
        if (!c.fits && (!w || c.overflow_px > w->overflow_px)) w = &c;
    }
    return w;
}

platform::TextBlock FitMeasure::block(const std::string& utf8, float size_pt) const {
    // The verse labels: bold, centred, wrapped at the label's width.
    platform::TextBlock t;
    t.utf8 = utf8;
    t.font = {kVerseFace, size_pt, true, false, false};
    t.align = platform::TextAlign::Center;
    t.wrap = true;
    return t;
}

double FitMeasure::line_height(float size_pt) {
    // Several lines at once, so that the rounding of the layout's extents
    // to whole pixels does not show in the per-line figure.
    std::string text = "سورة";
    for (int i = 1; i < kSampleLines; ++i) text += "\r\nسورة";
    return static_cast<double>(plat_.measure_text(block(text, size_pt), 0).h) / kSampleLines;
}

double FitMeasure::line_height_ratio(float size_pt) {
    return line_height(size_pt) / (static_cast<double>(size_pt) * 96.0 / 72.0);
}

ScreenFit FitMeasure::measure(int width_px, int height_px, const std::vector<Caption>& captions) {
    ScreenFit s;
    s.box = verse_box_for_screen(width_px, height_px);
    const float size = static_cast<float>(s.box.size_pt);
    s.line_height_px = line_height(size);
    s.lines_in_block = static_cast<int>(std::floor(s.box.rect.h / s.line_height_px));
    for (const Caption& c : captions) {
        CaptionFit f;
        f.caption = &c;
        platform::PixelSize got = plat_.measure_text(block(c.utf8, size), s.box.rect.w);
        f.height_px = got.h;
        f.lines = static_cast<int>(std::lround(got.h / s.line_height_px));
        f.fits = got.h <= s.box.rect.h;
        if (!f.fits) {
            f.overflow_px = got.h - s.box.rect.h;
            f.overflow_lines = std::max(1, f.lines - s.lines_in_block);
        }
        s.captions.push_back(f);
    }
    return s;
}

}  // namespace tavrin::fit
