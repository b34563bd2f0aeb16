#pragma once
// The base of every control on a form: a name, a container, a place in
// twips, visibility, and the input events the form routes to it.
#include <functional>
#include <string>

#include "tavrin/forms/property.h"
#include "tavrin/platform/platform.h"

namespace tavrin::forms {

class Form;

constexpr float kTwipsPerPixel = 15.0f;

// Twips to whole pixels, halves away from zero.
int twips_to_pixels(float twips);

// Mouse pointer shapes a control may ask for.
enum class MousePointer { Default = 0, Custom = 99 };

class Control {
public:
    Control(Form& form, std::string name, Control* container = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    Form& form() const { return form_; }
    Control* container() const { return container_; }
    // Puts the control inside another one (a picture box), at design time.
    void place_in(Control& container) { container_ = &container; }

    // Place and size in twips, relative to the container's client area.
    Property<float> Left, Top, Width, Height;
    Property<bool> Visible{true};
    Property<bool> Enabled{true};
    int TabIndex = 0;
    bool TabStop = true;
    MousePointer Pointer = MousePointer::Default;
    const platform::Cursor* MouseIcon = nullptr;

    // Controls with a window of their own lie above every drawn control.
    virtual bool windowed() const { return false; }
    virtual bool can_take_focus() const { return false; }
    // Timers and other invisible helpers take part in neither drawing nor
    // input.
    virtual bool is_visual() const { return true; }
    // Whether its paint leaves nothing of what lies under it showing inside
    // its own rectangle (an opaque picture stretched over all of it).
    virtual bool paints_opaque() const { return false; }

    // Places and sizes the control in one call.
    void Move(float left, float top, float width, float height) {
        Left = left;
        Top = top;
        Width = width;
        Height = height;
    }

    // Visible here and in every container.
    bool shown() const;
    // The control's rectangle in the form's client pixels, and the part of it
    // its containers let through.
    platform::PixelRect pixel_rect() const;
    platform::PixelRect visible_pixel_rect() const;
    // Left and top in twips from the form's client area.
    float absolute_left() const;
    float absolute_top() const;
    // Where the children of this control start, in twips from its own corner.
    virtual float client_origin_twips() const { return 0.0f; }

    virtual void paint(platform::Painter& painter, const platform::PixelRect& rect);

    // Marks the control's area for repainting.
    void invalidate();

    // Events. X and Y are twips from the control's own top-left corner.
    std::function<void(int button, int shift, float x, float y)> on_mouse_down, on_mouse_up, on_mouse_move;
    std::function<void()> on_click, on_dbl_click;
    std::function<void(int&key_code, int shift)> on_key_down, on_key_up;
    std::function<void(int& key_ascii)> on_key_press;

protected:
    // Called after the control's place, size or visibility changed.
    virtual void placement_changed() {}

private:
    void moved();

    Form& form_;
    std::string name_;
    Control* container_;
    platform::PixelRect last_rect_{};
};

}  // namespace tavrin::forms
