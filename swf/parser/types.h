#pragma once
// The parsed form of a SWF file: plain data, no behaviour. Coordinates are
// in twips (1/20 pixel) as stored in the file.
#include <array>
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
    bool operator==(const GradientStop&) const = default;
};

enum class FillKind : std::uint8_t { solid, linear, radial, focal, bitmap };
enum class Spread : std::uint8_t { pad, reflect, repeat };

// A decoded bitmap: premultiplied ARGB32 rows, `width` pixels each. An
// empty `pixels` means the data could not be decoded (or was over the
// limit); such a bitmap is drawn as nothing.
struct Bitmap final {
    std::uint16_t id = 0;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint64_t version = 0;  // moves on when a script changes the pixels
    bool decoded() const { return !pixels.empty(); }
};

struct FillStyle final {
    FillKind kind = FillKind::solid;
    Rgba color;     // solid
    Matrix matrix;  // gradient square or bitmap pixels -> shape space
    Spread spread = Spread::pad;
    bool linear_rgb = false;  // gradient interpolated in linear light
    std::vector<GradientStop> stops;
    double focal = 0;  // -1..1 along the x axis
    std::uint16_t bitmap_id = 0;
    std::shared_ptr<const Bitmap> bitmap;  // null when the id names no bitmap
    bool repeat = true, smooth = true;     // bitmap fills
};

enum class Cap : std::uint8_t { round, none, square };

struct LineStyle final {
    std::uint16_t width = 0;  // twips
    Rgba color;
    std::optional<FillStyle> fill;  // LINESTYLE2 with a fill instead of a colour
    Cap cap = Cap::round;
    std::uint8_t join = 0;   // 0 round, 1 bevel, 2 miter
    double miter_limit = 3;  // in line widths, from the join point to the tip
    bool no_close = false;   // a path ending where it starts keeps its caps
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
    std::int32_t x = 0, y = 0;    // move target or edge end point
    std::int32_t cx = 0, cy = 0;  // curve control point
    bool move = false;
    bool set_fill0 = false, set_fill1 = false, set_line = false;
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    std::int32_t style_set = -1;  // >= 0: switch to this entry of Shape::style_sets
};

struct Shape final {
    std::uint16_t id = 0;
    int version = 1;  // DefineShape 1..4
    Rect bounds;
    bool nonzero_winding = false;
    std::vector<StyleSet> style_sets;  // [0] is the initial set
    std::vector<ShapeRecord> records;
};

// DefineMorphShape and DefineMorphShape2: a shape drawn between two states
// by the ratio it is placed with. `start` and `end` have the same styles in
// the same order (the end's hold the end values); the end's records give
// the end position of each of the start's edges and moves.
struct MorphShape final {
    std::uint16_t id = 0;
    std::shared_ptr<const Shape> start, end;
};

// onClipEvent handlers of a placed movie clip. Event bits as stored from
// SWF 6 on (older files store the low 16).
struct ClipAction final {
    enum Event : std::uint32_t {
        load = 0x1,
        enter_frame = 0x2,
        unload = 0x4,
        mouse_move = 0x8,
        mouse_down = 0x10,
        mouse_up = 0x20,
        key_down = 0x40,
        key_up = 0x80,
        data = 0x100,
        initialize = 0x200,
        press = 0x400,
        release = 0x800,
        release_outside = 0x1000,
        roll_over = 0x2000,
        roll_out = 0x4000,
        drag_over = 0x8000,
        drag_out = 0x10000,
        key_press = 0x20000,
        construct = 0x40000,
    };
    std::uint32_t events = 0;
    std::uint8_t key = 0;  // key_press only
    std::shared_ptr<const std::vector<std::uint8_t>> code;
};
using ClipActions = std::shared_ptr<const std::vector<ClipAction>>;
// The filters of PlaceObject3 and of the `filters` property. A glow is a
// shadow at distance 0; a bevel lights its object's edges from `angle`
// (highlight on the lit side, `color` the shadow on the other). Gradient
// glows and bevels colour their levels by `gradient` instead; a
// convolution weighs each pixel's neighbours by `kernel`.
struct Filter final {
    enum class Kind : std::uint8_t {
        drop_shadow,
        glow,
        blur,
        bevel,
        color_matrix,
        gradient_glow,
        gradient_bevel,
        convolution
    } kind = Kind::drop_shadow;
    Rgba color;                      // shadow or glow; a bevel's shadow
    Rgba highlight;                  // bevel
    double blur_x = 0, blur_y = 0;   // pixels
    double angle = 0, distance = 0;  // radians, pixels
    double strength = 1;
    int passes = 1;  // blur passes (quality)
    bool inner = false, knockout = false;
    bool hide_object = false;        // the shadow without its object
    bool on_top = false;             // bevel: both inside and outside the edge
    std::array<float, 20> matrix{};  // colour matrix, rows of r, g, b, a
    // Gradient glow: the level (0..255) picks the colour; gradient bevel:
    // 0 the full highlight, 128 neither, 255 the full shadow.
    std::vector<GradientStop> gradient;
    // Convolution: `kernel_x` by `kernel_y` weights, row by row; pixels
    // past the object's box are its edge pixels (clamp) or `color`.
    int kernel_x = 0, kernel_y = 0;
    std::vector<float> kernel;
    float divisor = 1, bias = 0;
    bool clamp = true, preserve_alpha = true;
    bool operator==(const Filter&) const = default;
};

// How an object's picture combines with what is under it. Numbers past
// the last are drawn as normal.
enum class BlendMode : std::uint8_t {
    normal = 1,
    layer,
    multiply,
    screen,
    lighten,
    darken,
    difference,
    add,
    subtract,
    invert,
    alpha,
    erase,
    overlay,
    hardlight
};
BlendMode blend_mode_from_number(int n);

struct PlaceObject final {
    std::uint16_t depth = 0;
    bool move = false;
    std::optional<std::uint16_t> character;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> color;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clip_depth;  // a mask over the depths up to this one
    std::optional<bool> visible;              // PlaceObject3
    ClipActions clip_actions;                 // null when there are none
    std::vector<Filter> filters;              // PlaceObject3
    std::optional<BlendMode> blend;           // PlaceObject3
    std::optional<Rgba> opaque_background;    // PlaceObject3
    std::optional<bool> cache_as_bitmap;      // PlaceObject3
};

struct RemoveObject final {
    std::uint16_t depth = 0;
};

struct DoAction final {
    std::shared_ptr<const std::vector<std::uint8_t>> code;
    bool init = false;  // a symbol's DoInitAction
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
    bool button = false;  // a button, shown in its up state
};

// A font's glyphs are shapes in an EM square of 1024 units (20480 for
// DefineFont3), drawn in the text's colour. A font without glyphs is a
// device font: its text is drawn with a sans face.
struct Font final {
    std::uint16_t id = 0;
    int version = 1;
    std::string name;
    bool bold = false, italic = false;
    std::vector<std::shared_ptr<const Shape>> glyphs;
    std::vector<std::uint16_t> codes;                      // character code of each glyph
    std::map<std::uint16_t, std::uint32_t> glyph_of_code;  // the first glyph with each code
    std::vector<double> advances;                          // EM units; empty without layout
    double ascent = 0, descent = 0, leading = 0;
    // Kerning pairs by left code << 16 | right code, sorted, in EM units.
    // Flat, so that a font of many pairs takes little more than its bytes.
    std::vector<std::pair<std::uint32_t, std::int16_t>> kerning;
    double kern(std::uint32_t left, std::uint32_t right) const;
    double em() const { return version >= 3 ? 20480.0 : 1024.0; }
};

struct TextGlyph final {
    std::uint32_t index = 0;
    std::int32_t advance = 0;  // twips
};

struct TextRecord final {
    std::uint16_t font_id = 0;
    Rgba color;
    double x = 0, y = 0;  // baseline start, twips
    double height = 0;    // twips
    std::vector<TextGlyph> glyphs;
};

// DefineText and DefineText2: glyphs laid out by the authoring tool.
struct StaticText final {
    std::uint16_t id = 0;
    Rect bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
};

enum class Align : std::uint8_t { left, right, center, justify };

// DefineEditText: a text box laid out by the player.
struct EditText final {
    std::uint16_t id = 0;
    Rect bounds;
    std::uint16_t font_id = 0;  // 0: none (drawn with the device font)
    double height = 240;        // twips
    Rgba color{0, 0, 0, 255};
    Align align = Align::left;
    double left_margin = 0, right_margin = 0, indent = 0, leading = 0;
    bool word_wrap = false, multiline = false, password = false, html = false;
    bool border = false, use_outlines = false;
    // Scripts can show a background without a border and colour both; the
    // file's border flag gives both, white and black.
    bool background = false;
    Rgba background_color{255, 255, 255, 255}, border_color{0, 0, 0, 255};
    std::size_t max_length = 0;  // 0: none
    std::string variable;
    std::string text;  // initial text
};

using Character =
    std::variant<std::shared_ptr<const Shape>, std::shared_ptr<const Sprite>, std::shared_ptr<const Bitmap>,
                 std::shared_ptr<const Font>, std::shared_ptr<const StaticText>, std::shared_ptr<const EditText>,
                 std::shared_ptr<const MorphShape>>;

struct Movie final {
    int version = 0;
    bool compressed = false;
    Rect frame_size;
    double frame_rate = 12;
    std::uint16_t frame_count = 0;
    Rgba background{255, 255, 255, 255};  // until a SetBackgroundColor
    std::map<std::uint16_t, Character> dictionary;
    std::map<std::string, std::uint16_t> exports;  // linkage name -> character
    Timeline root;
};

}  // namespace tavrin::swf
