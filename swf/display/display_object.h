#pragma once
// One instance on the display list: a shape, or a movie clip (a sprite
// instance or the root) with its own timeline and children.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parser/types.h"

namespace tavrin::swf {

namespace avm1 {
struct Object;
}
class Drawing;

// The part of a clip that shows, in its own pixels; its top left is drawn
// at the clip's origin.
struct ScrollRect final {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScrollRect&) const = default;
};

class DisplayObject final {
public:
    DisplayObject(std::size_t* live_counter) : live_(live_counter) { ++*live_; }
    ~DisplayObject() { --*live_; }
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    bool is_clip() const { return timeline != nullptr; }
    int total_frames() const { return timeline ? static_cast<int>(timeline->frames.size()) : 1; }
    int nesting() const { return parent ? parent->nesting() + 1 : 0; }
    std::shared_ptr<DisplayObject> child_named(const std::string& n, bool case_sensitive) const;
    std::string target_path() const;  // "_level0.a.b"
    bool handles(std::uint32_t event) const;

    // Sets the placement matrix and re-derives the rotation/scale that
    // scripts read and write.
    void set_matrix(const Matrix& m);
    // Rebuilds the matrix from rotation and scale, keeping the translation.
    void apply_rotation_scale();

    // Identity
    std::uint16_t character_id = 0;
    int depth = 0;
    std::string name;
    DisplayObject* parent = nullptr;
    std::weak_ptr<DisplayObject> self;
    std::shared_ptr<const Shape> shape;
    const MorphShape* morph = nullptr;     // a morph shows `shape` made at its ratio
    std::shared_ptr<const Sprite> sprite;  // keeps `timeline` alive for sprite instances
    const Timeline* timeline = nullptr;
    std::shared_ptr<const Bitmap> bitmap;
    std::shared_ptr<const StaticText> static_text;
    std::shared_ptr<const EditText> edit_text;
    std::string text;                  // an edit text's current text
    std::shared_ptr<Drawing> drawing;  // what scripts drew into a clip, under its children

    // Placement
    Matrix matrix;
    ColorTransform color;
    std::uint16_t ratio = 0;
    bool visible = true;
    bool is_mask = false;
    ClipActions clip_actions;  // onClipEvent handlers, clips only
    int clip_depth = 0;        // a mask hides all but what it covers up to this depth
    std::vector<Filter> filters;
    // Compositing: blend mode, a colour filling its bounds under it, and
    // (set by script) a clip's mask and scroll rectangle.
    BlendMode blend = BlendMode::normal;
    std::optional<Rgba> opaque_background;
    std::optional<ScrollRect> scroll_rect;
    std::weak_ptr<DisplayObject> script_mask;  // setMask: the clip that masks this one
    std::weak_ptr<DisplayObject> masking;      // the clip this one masks (and is not drawn)
    bool cache_as_bitmap = false;
    double rotation = 0, xscale = 1, yscale = 1;  // degrees, 1.0 = 100 %
    bool script_transform = false;                // a script moved it: timeline moves no longer apply
    bool script_color = false;

    // Timeline state (clips only)
    int current_frame = -1;  // 0-based; -1 before the first frame ran
    bool playing = true;
    std::uint64_t born_tick = 0;
    std::map<int, std::shared_ptr<DisplayObject>> children;  // by depth

    avm1::Object* script = nullptr;  // created on first use by the script machine

private:
    std::size_t* live_;
};

}  // namespace tavrin::swf
