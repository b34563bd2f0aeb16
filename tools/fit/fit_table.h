#pragma once
// Lays every caption out in the verse block of a screen, as the verse
// labels show it, and tells which ones fit the block's height.
#include <string>
#include <vector>

#include "captions.h"
#include "tavrin/platform/platform.h"
#include "verse_box.h"

namespace tavrin::fit {

struct CaptionFit {
    const Caption* caption = nullptr;
    int lines = 0;
    int height_px = 0;
    bool fits = false;
    int overflow_lines = 0;  // lines cut off (wholly or in part) at the bottom
    int overflow_px = 0;
};

struct ScreenFit {
    VerseBox box;
    double line_height_px = 0;  // one line of the verse face at the block's size
    int lines_in_block = 0;     // whole lines the block holds
    std::vector<CaptionFit> captions;
    int fitting() const;
    const CaptionFit* worst() const;  // the caption that overflows the most, or null
};

class FitMeasure final {
public:
    explicit FitMeasure(platform::Platform& plat) : plat_(plat) {}
    ScreenFit measure(int width_px, int height_px, const std::vector<Caption>& captions);
    // Line height over the type's em size in pixels, for the verse face.
    double line_height_ratio(float size_pt);

private:
    platform::TextBlock block(const std::string& utf8, float size_pt) const;
    double line_height(float size_pt);

    platform::Platform& plat_;
};

}  // namespace tavrin::fit
