#pragma once
// What a script draws into a movie clip (lineStyle, beginFill, moveTo,
// lineTo, curveTo, ...), kept as a shape in the same form a DefineShape
// takes, so that it is drawn the way timeline shapes are. Each fill, with
// the lines drawn while it is open, is a style set of its own: later fills
// cover earlier lines, in drawing order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "parser/types.h"

namespace tavrin::swf {

class Drawing final {
public:
    // `total` counts the edges of every drawing of a movie; past `max_total`
    // further edges are dropped (what was drawn stays), so a script that
    // draws in a loop costs bounded memory and render time.
    Drawing(std::size_t* total, std::size_t max_total) : total_(total), max_total_(max_total) {}
    ~Drawing() { *total_ -= edges_; }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    // No line style: edges drawn from now on have no stroke.
    void line_style(std::optional<LineStyle> style);
    // Gives the current line a gradient; nothing without a line style.
    void line_fill(FillStyle fill);
    // Closes any open fill and starts a new one at the pen.
    void begin_fill(std::optional<FillStyle> fill);
    void end_fill();
    // Coordinates in twips.
    void move_to(std::int32_t x, std::int32_t y);
    void line_to(std::int32_t x, std::int32_t y);
    void curve_to(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
    void clear();
    // Takes what `other` drew and its styles (a duplicated clip's drawing);
    // nothing when that would pass the limit.
    void copy_from(const Drawing& other);

    // What was drawn so far; the same object until the next change, so
    // that an unchanged drawing keeps its place in the kept picture.
    std::shared_ptr<const Shape> shape() const;
    bool empty() const { return edges_ == 0; }
    std::size_t edges() const { return edges_; }

private:
    void start_set();
    void close_subpath();
    void edge(ShapeRecord r);
    void select(bool fill, bool line);
    void changed() { snapshot_.reset(); }

    std::size_t* total_;
    std::size_t max_total_;
    bool need_set_ = false;  // the next edge starts a new style set
    Shape shape_{0, 4, {}, false, {StyleSet{}}, {}};
    std::optional<LineStyle> line_;
    bool filling_ = false;
    bool line_in_set_ = false;  // the current set holds the current line style
    std::int32_t x_ = 0, y_ = 0;
    std::int32_t start_x_ = 0, start_y_ = 0;  // where the open fill's subpath began
    bool sel_fill_ = false, sel_line_ = false;
    std::size_t edges_ = 0;
    std::size_t set_edges_ = 0;  // edges in the current style set
    mutable std::shared_ptr<const Shape> snapshot_;
};

// Twips from a script's pixel coordinate: NaN is 0, the rest is clamped
// to what the shape records hold.
std::int32_t drawing_twips(double px);

}  // namespace tavrin::swf
