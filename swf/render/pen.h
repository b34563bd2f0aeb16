#pragma once
// The renderer's drawing surface: paths in the current transform, paint
// sources (colours, gradients, bitmaps), clips, text outlines and groups
// for masks and filters. The drawing library stays inside pen.cpp; what
// to draw, and whether it is worth drawing, is the renderer's business.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "parser/types.h"
#include "render/draw_list.h"
#include "render/shape_geometry.h"
#include "render/stroke_geometry.h"

namespace tavrin::swf {

struct RenderTarget;

struct LineOptions final {
    double width = 1;
    Cap cap = Cap::round;
    int join = 0;            // 0 round, 1 bevel, 2 miter
    double miter_ratio = 4;  // the miter's length over the line's width
};

struct FaceExtents final {
    double ascent = 0, descent = 0;
};

class Pen final {
public:
    // `clear` empties the target first; otherwise drawing goes over it.
    Pen(const RenderTarget& target, bool clear);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    void save();
    void restore();
    void transform(const Matrix& m);

    // The path, in the current transform.
    void new_path();
    void trace(const std::vector<PathCommand>& cmds, bool close_loops);
    void rectangle(double x, double y, double w, double h);
    void quad(const std::array<Point2, 4>& q);

    // The source of the next fill or stroke; false when it would paint nothing.
    bool color(Rgba c);
    bool fill_style(const FillStyle& f, const ColorTransform& cx);
    // Paints a bitmap's pixels (one unit a pixel) smoothed, its edge pixels
    // held rather than faded out.
    bool bitmap(const Bitmap& bm, const ColorTransform& cx);

    // Paints the source over everything (within the clip).
    void paint();
    // Both end the path, unless the fill keeps it.
    void fill(bool nonzero, bool keep_path = false);
    void stroke(const LineOptions& line);
    // Clips what follows to the rectangle (x, y, w, h) under `m` composed
    // with the current transform, which stays as it is; w <= 0 clips all.
    void clip_to(const Matrix& m, double x, double y, double w, double h);

    // Text in the platform's sans face, as outlines added to the path.
    void font(double size, bool bold, bool italic);
    FaceExtents face_extents();
    double advance(const std::string& utf8);
    void text(double x, double y, const std::string& utf8);

    // Groups: drawing goes into a new group until it is popped. A mask
    // group's first part becomes the mask of what is drawn after
    // `mask_content`.
    // `box` (output pixels), when given, bounds the group: nothing drawn
    // into it lands outside.
    void push_group(const PixelBox* box = nullptr);
    void mask_content();
    void pop_masked();
    // Lays the group onto what is under it after its filters (if any), in
    // its blend mode. The filters' work comes out of `budget` (pixels
    // handled once); those that do not fit are left out.
    void pop_filtered(const std::vector<Filter>* filters, double scale, BlendMode blend, std::size_t& budget);

    // Finishes pending drawing so that the target's pixels can be read.
    void flush();

private:
    void unbox();

    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace tavrin::swf
