#pragma once
// Writes SWF files: the clock generator and the test fixtures are built
// with it. It produces standard tags that any player reads.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "parser/codes.h"
#include "parser/types.h"

namespace tavrin::swf::writer {

// A whole movie file and the name it is saved and reported under.
struct NamedMovie final {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int frames = 1;  // frames to play before its picture settles
};

class BitWriter final {
public:
    void ubits(std::uint32_t v, unsigned n);
    void sbits(std::int32_t v, unsigned n) { ubits(static_cast<std::uint32_t>(v), n); }
    void align();
    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void cstring(const std::string& s);
    void bytes(const std::vector<std::uint8_t>& b);
    void rgb(Rgba c);
    void rgba(Rgba c);
    void rect(const Rect& r);
    void matrix(const Matrix& m);
    void cxform(const ColorTransform& c, bool alpha);
    std::vector<std::uint8_t> take();

private:
    std::vector<std::uint8_t> out_;
    std::uint8_t cur_ = 0;
    unsigned used_ = 0;
};

unsigned signed_bits(std::int64_t v);  // bits needed to hold v as a signed field

std::vector<std::uint8_t> tag(TagCode code, const std::vector<std::uint8_t>& body);
// A tag under a number of the test's choosing, known to this player or not.
std::vector<std::uint8_t> tag(std::uint16_t code, const std::vector<std::uint8_t>& body);

struct Place final {
    std::uint16_t depth = 1;
    std::optional<std::uint16_t> character;
    bool move = false;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> color;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clip_depth;
    std::optional<bool> visible;  // set: written as PlaceObject3
    // onClipEvent handlers: event bits (ClipAction::Event) and the code of
    // each, ending with End. Written with the 32-bit fields of SWF 6 on.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> clip_events;
    std::vector<Filter> filters;          // set: written as PlaceObject3
    std::optional<std::uint8_t> blend;    // a blend mode number; set: written as PlaceObject3
    std::optional<bool> cache_as_bitmap;  // set: written as PlaceObject3
};
std::vector<std::uint8_t> place_object(const Place& p);
std::vector<std::uint8_t> remove_object(std::uint16_t depth);
std::vector<std::uint8_t> do_action(const std::vector<std::uint8_t>& code);
std::vector<std::uint8_t> frame_label(const std::string& label);
// Gives character `id` a linkage name by which scripts attach it.
std::vector<std::uint8_t> export_assets(std::uint16_t id, const std::string& name);
std::vector<std::uint8_t> show_frame();

// A timeline being written: the root movie or a sprite.
class TimelineWriter {
public:
    void add(const std::vector<std::uint8_t>& tag_bytes);
    void show_frame();
    int frames() const { return frames_; }
    const std::vector<std::uint8_t>& bytes() const { return out_; }

protected:
    std::vector<std::uint8_t> out_;
    int frames_ = 0;
};

std::vector<std::uint8_t> define_sprite(std::uint16_t id, const TimelineWriter& t);

class MovieWriter final : public TimelineWriter {
public:
    MovieWriter(int version, int width_px, int height_px, double fps);
    // Whole file with an End tag; CWS (zlib) when compressed.
    std::vector<std::uint8_t> finish(bool compress) const;

private:
    int version_;
    Rect frame_;
    double fps_;
};

// Builds a DefineShape tag (version 1..4) from pen moves, lines and curves
// in twips. Style indices are 1-based, 0 meaning none.
class ShapeWriter final {
public:
    ShapeWriter(std::uint16_t id, int version = 3);
    int add_fill(const FillStyle& f);
    int add_line(const LineStyle& l);
    void new_styles();  // starts a fresh style set (DefineShape2 and later)
    void styles(std::uint32_t fill0, std::uint32_t fill1, std::uint32_t line);
    void move_to(double x, double y);
    void line_to(double x, double y);
    void curve_to(double cx, double cy, double x, double y);
    // A closed circle of 8 quadratic segments, starting and ending at its top.
    void circle(double cx, double cy, double r, bool clockwise = true);
    void polygon(const std::vector<std::pair<double, double>>& pts);
    void nonzero_winding(bool on) { nonzero_ = on; }
    std::vector<std::uint8_t> finish() const;
    // The edge records alone, as a font's glyph (one fill, no styles).
    std::vector<std::uint8_t> glyph() const;

private:
    void write_records(BitWriter& w, unsigned fill_bits, unsigned line_bits) const;
    struct Op final {
        enum class Kind { style, line, curve };
        explicit Op(Kind k) : kind(k) {}
        Kind kind;
        bool move = false;
        std::int32_t x = 0, y = 0, cx = 0, cy = 0;
        std::optional<std::uint32_t> fill0, fill1, line;
        int new_set = -1;
    };
    void grow(double x, double y, double pad);
    void write_styles(BitWriter& w, const StyleSet& s) const;
    void write_fill(BitWriter& w, const FillStyle& f) const;

    std::uint16_t id_;
    int version_;
    bool nonzero_ = false;
    std::vector<StyleSet> sets_{1};
    std::vector<Op> ops_;
    std::int32_t pen_x_ = 0, pen_y_ = 0;
    double max_line_ = 0;
    Rect bounds_{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
};

FillStyle solid(Rgba c);
FillStyle linear_gradient(const Matrix& m, std::vector<GradientStop> stops);
FillStyle radial_gradient(const Matrix& m, std::vector<GradientStop> stops, double focal = 0);
// Maps the 32768-unit gradient square onto a box of the given size and
// centre, turned by `angle` radians.
Matrix gradient_box(double cx, double cy, double w, double h, double angle = 0);
Matrix translate(double x, double y);

// One state of a morphing quadrilateral: corners in twips, in drawing order
// (clockwise on screen), and its fill colour.
struct MorphQuad final {
    std::array<std::pair<std::int32_t, std::int32_t>, 4> corners;
    Rgba color;
};
// A DefineMorphShape tag: the quadrilateral `start` at ratio 0, `end` at 65535.
std::vector<std::uint8_t> define_morph_quad(std::uint16_t id, const MorphQuad& start, const MorphQuad& end);

}  // namespace tavrin::swf::writer
