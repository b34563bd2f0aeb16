// How a form routes input: the mouse to the control under it (or the form),
// the keyboard to the control with the focus, Enter and Esc to the default
// and cancel buttons.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tavrin/forms/application.h"
#include "tavrin/forms/command_button.h"
#include "tavrin/forms/form.h"

namespace tavrin::forms {

namespace {
constexpr std::int64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

bool accepts_input(const Control* c) { return c->is_visual() && c->shown() && c->Enabled; }

Control* hit_in(const std::vector<Control*>& topmost_first, const Control* container, int x, int y) {
    for (int pass = 0; pass < 2; ++pass) {
        bool windowed = pass == 0;  // windows lie above drawn controls
        for (Control* c : topmost_first) {
            if (c->container() != container || c->windowed() != windowed) continue;
            if (!accepts_input(c) || !c->visible_pixel_rect().contains(x, y)) continue;
            if (Control* inner = hit_in(topmost_first, c, x, y)) return inner;
            return c;
        }
    }
    return nullptr;
}
}  // namespace

Control* Form::hit_test(int x, int y) const { return hit_in(controls_, nullptr, x, y); }

void Form::dispatch(const platform::Event& e) {
    using platform::EventType;
    switch (e.type) {
        case EventType::Resized: raise_resize_if_changed(); break;
        case EventType::MouseMove:
        case EventType::MouseDown:
        case EventType::MouseUp: route_mouse(e); break;
        case EventType::KeyDown: route_key_down(e); break;
        case EventType::Char: route_char(e); break;
        case EventType::KeyUp: route_key_up(e); break;
        case EventType::CloseRequest: Unload(); break;
        case EventType::MissedInput:
            if (on_missed_input) on_missed_input();
            break;
        case EventType::Destroyed:
            // The window went away under us (its host was destroyed): the
            // form is unloaded with it.
            hwnd_ = 0;
            Unload();
            if (loaded_) unload_now();
            break;
        case EventType::None: break;
    }
}

void Form::route_mouse(const platform::Event& e) {
    using platform::EventType;
    Control* c = hit_test(e.x, e.y);
    if (e.type == EventType::MouseUp && (pressed_ || pressed_form_)) c = pressed_;  // captured
    float fx = static_cast<float>(e.x) * kTwipsPerPixel, fy = static_cast<float>(e.y) * kTwipsPerPixel;
    float x = c ? fx - c->absolute_left() : fx, y = c ? fy - c->absolute_top() : fy;
    auto& move = c ? c->on_mouse_move : on_mouse_move;
    auto& down = c ? c->on_mouse_down : on_mouse_down;
    auto& up = c ? c->on_mouse_up : on_mouse_up;
    switch (e.type) {
        case EventType::MouseMove:
            update_pointer(c);
            if (move) move(0, e.shift, x, y);
            break;
        case EventType::MouseDown:
            pressed_ = c;
            pressed_form_ = c == nullptr;
            if (c && c->can_take_focus()) SetFocus(*c);
            if (down) down(e.button, e.shift, x, y);
            break;
        case EventType::MouseUp: {
            bool was_pressed = pressed_ || pressed_form_;
            pressed_ = nullptr;
            pressed_form_ = false;
            if (up) up(e.button, e.shift, x, y);
            if (!was_pressed || !loaded_ || hit_test(e.x, e.y) != c) break;
            std::int64_t now = app_.platform().now_ms();
            bool dbl = now - last_click_ms_ <= kDoubleClickMs && std::abs(e.x - last_click_x_) <= kDoubleClickSlop &&
                       std::abs(e.y - last_click_y_) <= kDoubleClickSlop;
            last_click_ms_ = dbl ? -100000 : now;
            last_click_x_ = e.x;
            last_click_y_ = e.y;
            auto& click = c ? c->on_click : on_click;
            auto& dbl_click = c ? c->on_dbl_click : on_dbl_click;
            if (dbl && dbl_click) dbl_click();
            else if (click) click();
            break;
        }
        default: break;
    }
}

void Form::update_pointer(Control* over) {
    const platform::Cursor* want = over && over->Pointer == MousePointer::Custom ? over->MouseIcon : nullptr;
    if (want == shown_cursor_ || !hwnd_) return;
    shown_cursor_ = want;
    app_.platform().set_window_cursor(hwnd_, want);
}

CommandButton* Form::button_with(bool CommandButton::*role) const {
    for (Control* c : controls_) {
        auto* b = dynamic_cast<CommandButton*>(c);
        if (b && b->*role && b->Enabled) return b;
    }
    return nullptr;
}

void Form::route_key_down(const platform::Event& e) {
    int key = e.key;
    if (KeyPreview && on_key_down) {
        on_key_down(key, e.shift);
        if (key == 0 || !loaded_) return;
    }
    auto* focused_button = dynamic_cast<CommandButton*>(focus_);
    CommandButton* b = nullptr;
    if (key == platform::vk::Return) b = focused_button ? focused_button : button_with(&CommandButton::Default);
    if (key == platform::vk::Escape) b = button_with(&CommandButton::Cancel);
    if (b) {
        swallow_char_ = key;
        b->press();
        return;
    }
    if (key == platform::vk::Tab && focus_) {
        focus_next();
        return;
    }
    if (focus_) {
        if (key == platform::vk::Space && focused_button) space_down_on_ = focus_;
        if (focus_->on_key_down) focus_->on_key_down(key, e.shift);
    } else if (!KeyPreview && on_key_down) {
        on_key_down(key, e.shift);
    }
}

void Form::route_char(const platform::Event& e) {
    int ascii = static_cast<int>(e.ch);
    if (swallow_char_ && ascii == swallow_char_) {
        swallow_char_ = 0;
        return;
    }
    swallow_char_ = 0;
    if (KeyPreview && on_key_press) {
        on_key_press(ascii);
        if (ascii == 0 || !loaded_) return;
    }
    if (focus_) {
        if (focus_->on_key_press) focus_->on_key_press(ascii);
    } else if (!KeyPreview && on_key_press) {
        on_key_press(ascii);
    }
}

void Form::route_key_up(const platform::Event& e) {
    int key = e.key;
    if (KeyPreview && on_key_up) on_key_up(key, e.shift);
    if (!loaded_) return;
    if (key == platform::vk::Space && space_down_on_ && space_down_on_ == focus_) {
        space_down_on_ = nullptr;
        static_cast<CommandButton*>(focus_)->press();
        return;
    }
    if (focus_) {
        if (focus_->on_key_up) focus_->on_key_up(key, e.shift);
    } else if (!KeyPreview && on_key_up) {
        on_key_up(key, e.shift);
    }
}

void Form::SetFocus(Control& c) {
    if (focus_ == &c) return;
    Control* old = focus_;
    focus_ = &c;
    if (old) old->invalidate();
    c.invalidate();
}

namespace {
std::vector<Control*> tab_order(const std::vector<Control*>& controls) {
    std::vector<Control*> out;
    for (Control* c : controls) {
        if (c->can_take_focus() && c->TabStop && accepts_input(c)) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->TabIndex < b->TabIndex; });
    return out;
}
}  // namespace

void Form::focus_first() {
    auto order = tab_order(controls_);
    if (!order.empty()) SetFocus(*order.front());
}

void Form::focus_next() {
    auto order = tab_order(controls_);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), focus_);
    if (it == order.end() || ++it == order.end()) it = order.begin();
    SetFocus(**it);
}

}  // namespace tavrin::forms
