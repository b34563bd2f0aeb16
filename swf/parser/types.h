#pragma once
// The parsed form of a SWF file: plain data, no behaviour. Coordinates are
// in twips (1/20 pixel) as stored in the file.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavrin::swf {

struct Rgba final {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Rect final {
    std::int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty (a = ScaleX, b = RotateSkew0,
// c = RotateSkew1, d = ScaleY).
struct Matrix final {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;
    Matrix operator*(const Matrix& inner) const;  // this applied after inner
};

// colour' = colour * mult + add, per channel, mult in units of 1.0.
struct ColorTransform final {
    double r_mult = 1, g_mult = 1, b_mult = 1, a_mult = 1;
    double r_add = 0, g_add = 0, b_add = 0, a_add = 0;
    bool operator==(const ColorTransform&) const = default;
    ColorTransform operator*(const ColorTransform& inner) const;  // this after inner
    Rgba apply(Rgba c) const;
};

struct GradientStop final {
    std::uint8_t ratio = 0;
    Rgba color;
};

enum class FillKind : std::uint8_t { solid, linear, radial, focal, bitmap };
enum class Spread : std::uint8_t { pad, reflect, repeat };

struct FillStyle final {
    FillKind kind = FillKind::solid;
    Rgba color;                        // solid
    Matrix matrix;                     // gradient square -> shape space
    Spread spread = Spread::pad;
    std::vector<GradientStop> stops;
    double focal = 0;                  // -1..1 along the x axis
};

struct LineStyle final {
    std::uint16_t width = 0;           // twips
    Rgba color;
    std::optional<FillStyle> fill;     // LINESTYLE2 with a fill instead of a colour
    bool round_caps = true;
    std::uint8_t join = 0;             // 0 round, 1 bevel, 2 miter
    double miter_limit = 3;
};

struct StyleSet final {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
};

// One shape record with absolute coordinates. A style change carries the
// new pen position and style indices; edges carry their end (and control)
// point.
struct ShapeRecord final {
    enum class Kind : std::uint8_t { style, line, curve } kind = Kind::style;
    std::int32_t x = 0, y = 0;         // move target or edge end point
    std::int32_t cx = 0, cy = 0;       // curve control point
    bool move = false;
    bool set_fill0 = false, set_fill1 = false, set_line = false;
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    std::int32_t style_set = -1;       // >= 0: switch to this entry of Shape::style_sets
};

struct Shape final {
    std::uint16_t id = 0;
    int version = 1;                   // DefineShape 1..4
    Rect bounds;
    bool nonzero_winding = false;
    std::vector<StyleSet> style_sets;  // [0] is the initial set
    std::vector<ShapeRecord> records;
};

// onClipEvent handlers of a placed movie clip. Event bits as stored from
// SWF 6 on (older files store the low 16).
struct ClipAction final {
    enum Event : std::uint32_t {
        load = 0x1, enter_frame = 0x2, unload = 0x4, mouse_move = 0x8, mouse_down = 0x10, mouse_up = 0x20,
        key_down = 0x40, key_up = 0x80, data = 0x100, initialize = 0x200, press = 0x400, release = 0x800,
        release_outside = 0x1000, roll_over = 0x2000, roll_out = 0x4000, drag_over = 0x8000,
        drag_out = 0x10000, key_press = 0x20000, construct = 0x40000,
    };
    std::uint32_t events = 0;
    std::uint8_t key = 0;              // key_press only
    std::shared_ptr<const std::vector<std::uint8_t>> code;
};
using ClipActions = std::shared_ptr<const std::vector<ClipAction>>;

struct PlaceObject final {
    std::uint16_t depth = 0;
    bool move = false;
    std::optional<std::uint16_t> character;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> color;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clip_depth;  // a mask layer: not drawn
    std::optional<bool> visible;       // PlaceObject3
    ClipActions clip_actions;          // null when there are none
};

struct RemoveObject final {
    std::uint16_t depth = 0;
};

struct DoAction final {
    std::shared_ptr<const std::vector<std::uint8_t>> code;
};

struct FrameLabel final {
    std::string name;
};

using ControlTag = std::variant<PlaceObject, RemoveObject, DoAction>;

struct Frame final {
    std::vector<ControlTag> tags;
    std::string label;
};

struct Timeline final {
    std::vector<Frame> frames;
};

struct Sprite final {
    std::uint16_t id = 0;
    Timeline timeline;
};

using Character = std::variant<std::shared_ptr<const Shape>, std::shared_ptr<const Sprite>>;

struct Movie final {
    int version = 0;
    bool compressed = false;
    Rect frame_size;
    double frame_rate = 12;
    std::uint16_t frame_count = 0;
    Rgba background;
    std::map<std::uint16_t, Character> dictionary;
    Timeline root;
};

}  // namespace tavrin::swf
