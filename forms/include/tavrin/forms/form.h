#pragma once
// A form: one top-level window with its controls, in stacking order, its
// focus and default/cancel buttons, and its events.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavrin/forms/control.h"
#include "tavrin/forms/property.h"

namespace tavrin::forms {

class Application;
class CommandButton;

enum class FormWindowState { Normal = 0, Minimized = 1, Maximized = 2 };
enum class FormBorder { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };

class Form {
public:
    Form(Application& app, std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    Application& app() const { return app_; }

    // Design settings, fixed before the window is created.
    FormBorder BorderStyle = FormBorder::Sizable;
    bool ControlBox = true;
    bool ShowInTaskbar = true;
    float design_left = 0, design_top = 0;                    // twips on the screen
    float design_client_width = 0, design_client_height = 0;  // twips
    bool center_on_screen = false;
    void set_design_place(float left, float top, float client_width, float client_height) {
        design_left = left;
        design_top = top;
        design_client_width = client_width;
        design_client_height = client_height;
    }
    std::vector<std::shared_ptr<const platform::Image>> Icon;

    Property<std::string> Caption;
    Property<FormWindowState> WindowState{FormWindowState::Normal};
    Property<platform::Rgb> BackColor{platform::rgb(240, 240, 240)};
    Property<bool> AutoRedraw{false};
    Property<bool> KeyPreview{false};

    // The outer size in twips.
    float Width() const;
    float Height() const;

    // Creates the window (hidden) and raises Load, once. Every use of the
    // form by the program goes through here first.
    void Load();
    void Show();
    // Raises Unload, destroys the window; the form can be loaded again.
    void Unload();
    bool loaded() const { return loaded_; }
    platform::WindowHandle hWnd() const { return hwnd_; }

    // Events.
    std::function<void()> on_load, on_resize, on_click, on_dbl_click;
    std::function<void(int& cancel)> on_unload;
    std::function<void(int&key_code, int shift)> on_key_down, on_key_up;
    std::function<void(int& key_ascii)> on_key_press;
    std::function<void(int button, int shift, float x, float y)> on_mouse_down, on_mouse_up, on_mouse_move;
    // The user pressed a key or a button or moved the pointer after the
    // program started and before this window (a full-screen cover) could
    // receive it: that input went elsewhere and will not come here.
    std::function<void()> on_missed_input;

    // Controls, topmost first; a control registers itself when constructed.
    void add_control(Control& c);
    const std::vector<Control*>& controls() const { return controls_; }
    // Moves a control to the top or bottom of the stacking order.
    void set_z_order(Control& c, bool to_top);

    Control* ActiveControl() const { return focus_; }
    void SetFocus(Control& c);

    // Repainting.
    void invalidate(const platform::PixelRect& r);
    void paint_dirty();

    // Routing of a window event to the handlers.
    void dispatch(const platform::Event& e);

private:
    void create_window();
    void raise_resize_if_changed();
    void paint_all(platform::Painter& p, const platform::PixelRect& r);
    Control* hit_test(int x, int y) const;
    void route_mouse(const platform::Event& e);
    void route_key_down(const platform::Event& e);
    void route_char(const platform::Event& e);
    void route_key_up(const platform::Event& e);
    void update_pointer(Control* over);
    void focus_first();
    void focus_next();
    CommandButton* button_with(bool CommandButton::*role) const;
    void unload_now();

    Application& app_;
    std::string name_;
    std::vector<Control*> controls_;
    Control* focus_ = nullptr;
    platform::WindowHandle hwnd_ = 0;
    bool loaded_ = false;
    bool shown_ = false;
    bool unloading_ = false;
    platform::PixelSize client_size_{};
    platform::PixelSize resized_size_{-1, -1};
    std::vector<platform::PixelRect> dirty_;
    // Click and double-click detection.
    Control* pressed_ = nullptr;
    bool pressed_form_ = false;
    std::int64_t last_click_ms_ = -100000;
    int last_click_x_ = -1000, last_click_y_ = -1000;
    // Space presses the focused button when it is released.
    Control* space_down_on_ = nullptr;
    // The character of a key that pressed a button is not delivered again.
    int swallow_char_ = 0;
    const platform::Cursor* shown_cursor_ = nullptr;
};

}  // namespace tavrin::forms
