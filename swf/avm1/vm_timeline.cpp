// Actions that drive timelines and the display properties of clips.
#include <algorithm>
#include <cmath>
#include <optional>

#include "avm1/activation.h"
#include "display/drawing.h"

namespace tavrin::swf::avm1 {
namespace {

// Gathers the box of d's own content under m plus all its children, in the content's own units.
// When nothing contributes, the box stays inverted (minimum INT32_MAX, maximum INT32_MIN), and
// callers test x_min > x_max for that.
Rect bounds_of(const DisplayObject& d, const Matrix& m, int depth) {
    Rect out{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    auto add = [&out](double x, double y) {
        out.x_min = std::min<std::int32_t>(out.x_min, static_cast<std::int32_t>(std::floor(x)));
        out.x_max = std::max<std::int32_t>(out.x_max, static_cast<std::int32_t>(std::ceil(x)));
        out.y_min = std::min<std::int32_t>(out.y_min, static_cast<std::int32_t>(std::floor(y)));
        out.y_max = std::max<std::int32_t>(out.y_max, static_cast<std::int32_t>(std::ceil(y)));
    };
    // Later content kinds override earlier ones: with both a shape and a bitmap, the bitmap's box
    // is used. A non-empty drawing is merged into whichever box was chosen.
    std::optional<Rect> own;
    if (d.shape) own = d.shape->bounds;
    // Bitmap sizes are multiplied by 20 to match the units of the other bounds.
    if (d.bitmap) own = Rect{0, d.bitmap->width * 20, 0, d.bitmap->height * 20};
    if (d.static_text) own = d.static_text->bounds;
    if (d.edit_text) own = d.edit_text->bounds;
    if (d.drawing && !d.drawing->empty()) {
        const Rect& b = d.drawing->shape()->bounds;
        own = own ? Rect{std::min(own->x_min, b.x_min), std::max(own->x_max, b.x_max), std::min(own->y_min, b.y_min),
                         std::max(own->y_max, b.y_max)}
                  : b;
    }
    if (own) {
        const Rect& b = *own;
        // All four corners are transformed, so a rotated or skewed box yields its axis-aligned
        // envelope; clamping to ±1e9 keeps the int32 casts from overflowing.
        for (double x : {double(b.x_min), double(b.x_max)})
            for (double y : {double(b.y_min), double(b.y_max)})
                add(std::clamp(m.a * x + m.c * y + m.tx, -1e9, 1e9), std::clamp(m.b * x + m.d * y + m.ty, -1e9, 1e9));
    }
    // Recursion stops at 64 levels, bounding stack use on deep display trees.
    if (depth < 64) {
        for (const auto& [k, c] : d.children) {
            Rect r = bounds_of(*c, m * c->matrix, depth + 1);
            // Empty children are skipped so they cannot pull the box out to the INT32 limits.
            if (r.x_min > r.x_max) continue;
            add(r.x_min, r.y_min);
            add(r.x_max, r.y_max);
        }
    }
    return out;
}

// Gives the width or height divided by 20: bounds with x from 100 to 340 give 12.0, and an empty
// clip gives 0.
double extent(const DisplayObject& d, bool width) {
    Rect r = bounds_of(d, d.matrix, 0);
    if (r.x_min > r.x_max) return 0;
    return (width ? double(r.x_max) - r.x_min : double(r.y_max) - r.y_min) / 20.0;
}

// The root gives "/", its child "a" gives "/a", and a grandchild "b" gives "/a/b".
std::string slash_path(const DisplayObject& d) {
    if (!d.parent) return "/";
    std::string p = slash_path(*d.parent);
    return (p == "/" ? p : p + "/") + d.name;
}

}  // namespace

// Maps a numeric index to a value read from the clip: positions are divided by 20, scales and
// alpha are given as percentages (an xscale of 0.5 gives 50), and frames count from 1. Indices 14
// and 15 give an empty string, and other unknown ones give 0.
Value Vm::get_property(DisplayObject& d, int index) {
    switch (index) {
        case 0: return d.matrix.tx / 20.0;
        case 1: return d.matrix.ty / 20.0;
        case 2: return d.xscale * 100.0;
        case 3: return d.yscale * 100.0;
        case 4: return static_cast<double>(d.current_frame + 1);
        case 5:
        case 12: return static_cast<double>(d.total_frames());
        case 6: return d.color.a_mult * 100.0;
        case 7: return d.visible;
        case 8: return extent(d, true);
        case 9: return extent(d, false);
        case 10: return d.rotation;
        case 11: return slash_path(d);
        case 13: return d.name;
        case 16: return 0.0;
        case 19: return std::string("LOW");
        default: return index == 15 || index == 14 ? Value{std::string()} : Value{0.0};
    }
}

// Index 13 takes the value as a string and index 7 as a boolean; every other index converts it to
// a number.
void Vm::set_property(DisplayObject& d, int index, const Value& v) {
    if (index == 13) {
        d.name = to_string(v, version_);
        return;
    }
    if (index == 7) {
        bool vis = to_bool(v, version_);
        if (vis != d.visible) stage_.mark_dirty();
        d.visible = vis;
        return;
    }
    double n = to_number(v, version_);
    if (!std::isfinite(n)) return;  // players ignore NaN and infinities here
    // The old matrix is kept so a redraw is requested only when the matrix really changes.
    Matrix before = d.matrix;
    switch (index) {
        case 0: d.matrix.tx = std::clamp(n * 20.0, -1e9, 1e9); break;
        case 1: d.matrix.ty = std::clamp(n * 20.0, -1e9, 1e9); break;
        case 2:
            d.xscale = std::clamp(n / 100.0, -1e6, 1e6);
            d.apply_rotation_scale();
            break;
        case 3:
            d.yscale = std::clamp(n / 100.0, -1e6, 1e6);
            d.apply_rotation_scale();
            break;
        case 10:
            // Rotation is brought into (-180, 180]: 370 becomes 10, 200 becomes -160, and -180
            // becomes 180.
            n = std::fmod(n, 360.0);
            if (n > 180) n -= 360;
            if (n <= -180) n += 360;
            d.rotation = n;
            d.apply_rotation_scale();
            break;
        // Alpha sets script_color and returns before script_transform is set.
        case 6: {
            double a = std::clamp(n / 100.0, -1e3, 1e3);
            if (a != d.color.a_mult) stage_.mark_dirty();
            d.color.a_mult = a;
            d.script_color = true;
            return;
        }
        case 8:
        case 9: {
            // The scale changes by requested over current size: a clip 50 wide at xscale 1 set to
            // 100 gets xscale 2. A clip of zero size is left as it is.
            double cur = extent(d, index == 8);
            if (cur <= 0) return;
            double& s = index == 8 ? d.xscale : d.yscale;
            s = std::clamp(s * n / cur, -1e6, 1e6);
            d.apply_rotation_scale();
            break;
        }
        default: return;
    }
    // Set for every numeric index handled above except alpha, even when nothing changed.
    d.script_transform = true;
    if (!(before == d.matrix)) stage_.mark_dirty();
}

// Pops a frame. A string "path:label" is split at its last colon and resolved against the path; a
// numeric label is a frame number, and any other label is looked up by name. Example: "/menu:3"
// targets /menu at index 2. Non-strings use the current target.
void Vm::goto_frame2(std::uint8_t flags, std::uint16_t bias, Activation& act) {
    Value frame = pop();
    DisplayObject* d = nullptr;
    int index = -1;
    if (auto* s = std::get_if<std::string>(&frame)) {
        std::string label = *s;
        auto colon = label.rfind(':');
        if (colon != std::string::npos) {
            d = target_of(label.substr(0, colon), act);
            label = label.substr(colon + 1);
        } else {
            d = target_of(Value{std::string()}, act);
        }
        double n = to_number(label, version_);
        index =
            std::isfinite(n) ? static_cast<int>(std::clamp(n, -1.0, 1e6)) - 1 : (d ? stage_.find_label(*d, label) : -1);
    } else {
        d = target_of(Value{std::string()}, act);
        double n = to_number(frame, version_);
        if (std::isfinite(n)) index = static_cast<int>(std::clamp(n, -1.0, 1e6)) - 1;
    }
    if (!d || index < 0) return;
    // bias is added to the zero-based index, and flag bit 0 decides whether the clip plays.
    stage_.goto_frame(*d, index + bias);
    d->playing = flags & 1;
}

// The target is held weakly, so once its clip is gone the frame actions do nothing. Stage errors
// are turned into VM failures at the end.
bool Vm::step_timeline(ActionCode op, Reader& body, Activation& act) {
    auto target = act.target.lock();
    DisplayObject* t = target.get();
    using enum ActionCode;
    switch (op) {
        case NextFrame:
        case PreviousFrame:
            if (t) {
                stage_.goto_frame(*t, t->current_frame + (op == NextFrame ? 1 : -1));
                // Stepping a frame forward or back also stops the clip.
                t->playing = false;
            }
            break;
        case Play:
            if (t) t->playing = true;
            break;
        case Stop:
            if (t) t->playing = false;
            break;
        case GotoFrame: {
            std::uint16_t f = body.u16();
            // The operand is passed as is, like the zero-based index in goto_frame2.
            if (t) stage_.goto_frame(*t, f);
            break;
        }
        case GoToLabel: {
            std::string label = body.cstring();
            int f = t ? stage_.find_label(*t, label) : -1;
            if (f >= 0) stage_.goto_frame(*t, f);
            break;
        }
        case GotoFrame2: {
            std::uint8_t flags = body.u8();
            // The bias operand is present only when flag bit 1 is set.
            std::uint16_t bias = (flags & 2) ? body.u16() : 0;
            goto_frame2(flags, bias, act);
            break;
        }
        case SetTarget:
        case SetTarget2: {
            std::string path = op == SetTarget ? body.cstring() : std::string();
            Value v = op == SetTarget2 ? pop() : Value{path};
            // An empty string that names no clip resets the target to the base clip; a path that
            // resolves to nothing leaves an empty target, so later frame actions skip.
            if (to_string(v, version_).empty() && !clip_of(v)) {
                act.target = act.base;
            } else {
                DisplayObject* d = target_of(v, act);
                act.target = d ? d->self : std::weak_ptr<DisplayObject>();
            }
            break;
        }
        case GetProperty: {
            // The index is on top, with the target below it.
            int index = static_cast<int>(to_int32(pop_number()));
            DisplayObject* d = target_of(pop(), act);
            push(d ? get_property(*d, index) : Value{Undefined{}});
            break;
        }
        case SetProperty: {
            // Pops the value, then the index, then the target.
            Value v = pop();
            int index = static_cast<int>(to_int32(pop_number()));
            if (DisplayObject* d = target_of(pop(), act)) set_property(*d, index, v);
            break;
        }
        default: break;
    }
    // A stage failure becomes a VM failure, and returning false stops run.
    if (!stage_.error().empty()) fail(stage_.error());
    return error_.empty();
}

}  // namespace tavrin::swf::avm1
