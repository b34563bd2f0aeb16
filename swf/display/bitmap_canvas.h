#pragma once
// The pixels of a BitmapData made by a script: premultiplied ARGB32 like
// the file's bitmaps, shared with the clips that show it. Scripts read and
// write colours unmultiplied (0xAARRGGBB); every operation clips to the
// canvas, so no rectangle or point a script passes reaches outside it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "parser/types.h"

namespace tavrin::swf {

struct PixelRect final {
    int x = 0, y = 0, width = 0, height = 0;
};

class BitmapCanvas final {
public:
    static constexpr int kMaxSide = 2880;

    // A canvas past kMaxSide, of no pixels, or over `pixels_left` is not
    // valid: it holds nothing and every operation on it does nothing.
    BitmapCanvas(int width, int height, bool transparent, std::uint32_t argb, std::shared_ptr<std::size_t> pixels_left);
    ~BitmapCanvas();
    BitmapCanvas(const BitmapCanvas&) = delete;
    BitmapCanvas& operator=(const BitmapCanvas&) = delete;

    bool valid() const { return pixels_ != nullptr; }
    int width() const { return valid() ? pixels_->width : -1; }
    int height() const { return valid() ? pixels_->height : -1; }
    bool transparent() const { return transparent_; }
    // What a clip showing the canvas draws; null once disposed. Its
    // `version` moves on with every change.
    std::shared_ptr<const Bitmap> picture() const { return pixels_; }
    void dispose();
    std::unique_ptr<BitmapCanvas> clone() const;

    std::uint32_t get32(int x, int y) const;  // 0 outside
    void set32(int x, int y, std::uint32_t argb);
    void set_rgb(int x, int y, std::uint32_t rgb);  // keeps the pixel's alpha
    void fill(PixelRect r, std::uint32_t argb);
    // Copies `from` of `src` to (dx, dy). A transparent `alpha` scales the
    // source's alpha by its own, read from (ax, ay) on, and nothing is
    // copied where it does not reach. With `merge`, or onto an opaque
    // canvas, the source is drawn over what is there instead of replacing it.
    void copy(const BitmapCanvas& src, PixelRect from, int dx, int dy, const BitmapCanvas* alpha, int ax, int ay,
              bool merge);
    void transform_colors(PixelRect r, const ColorTransform& cx);
    // Colour matrix on unmultiplied channels, source to (dx, dy).
    void color_matrix(const BitmapCanvas& src, PixelRect from, int dx, int dy, const std::array<float, 20>& m);
    void blur(const BitmapCanvas& src, PixelRect from, int dx, int dy, const Filter& f);
    // Replaces `count` pixels of the rectangle, in an order fixed by
    // `seed`, with the source's (or `fill` when the source is this
    // canvas); returns the seed that continues the order.
    std::int64_t dissolve(const BitmapCanvas& src, PixelRect from, int dx, int dy, std::int64_t seed,
                          std::int64_t count, std::uint32_t fill);
    // Draws `src` through the inverse of `m` (pixels), colour
    // transformed, over this canvas, nearest pixel.
    void draw(const BitmapCanvas& src, const Matrix& m, const ColorTransform& cx);
    // Hands the premultiplied pixels (width x height, one row after
    // another) to `painter` to draw over, as one change. An opaque canvas
    // stays opaque whatever is drawn onto it.
    void paint(const std::function<void(std::uint32_t* pixels, int width, int height)>& painter);

    static std::uint32_t premultiply(std::uint32_t argb);
    static std::uint32_t unmultiply(std::uint32_t premul);

private:
    PixelRect clipped(PixelRect r) const;
    std::uint32_t& at(int x, int y) { return pixels_->pixels[std::size_t(y) * std::size_t(pixels_->width) + x]; }
    std::uint32_t at(int x, int y) const { return pixels_->pixels[std::size_t(y) * std::size_t(pixels_->width) + x]; }
    std::uint32_t stored(std::uint32_t argb) const;  // as kept: opaque canvases keep alpha 255
    void changed() { ++pixels_->version; }

    std::shared_ptr<Bitmap> pixels_;
    bool transparent_;
    std::shared_ptr<std::size_t> pixels_left_;
};

}  // namespace tavrin::swf
