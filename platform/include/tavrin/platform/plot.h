#pragma once
// A picture of a loudness curve over time, with quiet stretches shaded and
// numbered marks, written as a PNG file: for a person to see at a glance
// where the rows of a recording fall.
#include <string>
#include <vector>

#include "tavrin/core/expected.h"

namespace tavrin::platform {

struct CurvePlot {
    double step_seconds = 0.01;   // time between two values of the curve
    std::vector<float> level_db;  // the curve, in dB
    struct Span {
        double start = 0, end = 0;  // seconds
    };
    std::vector<Span> shaded;  // quiet stretches
    struct Mark {
        double at = 0;      // seconds
        std::string label;  // short, ASCII
    };
    std::vector<Mark> marks;
};

// Draws the curve in rows of `seconds_per_row` seconds each, one below the
// other, and writes the picture to `path`.
Expected<void> write_curve_plot(const CurvePlot& plot, const std::string& path, double seconds_per_row = 60.0);

}  // namespace tavrin::platform
