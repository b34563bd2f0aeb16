#include "tavrin/forms/form.h"

#include <algorithm>

#include "tavrin/forms/application.h"
#include "tavrin/forms/timer.h"

namespace tavrin::forms {

Form::Form(Application& app, std::string name) : app_(app), name_(std::move(name)) {
    Caption.on_changed([this](const std::string&) {
        if (hwnd_) app_.platform().set_title(hwnd_, Caption.get());
    });
    WindowState.on_changed([this](FormWindowState) {
        if (!shown_) return;
        app_.platform().show_window(hwnd_, WindowState == FormWindowState::Maximized ? platform::ShowState::Maximized
                                                                                     : platform::ShowState::Normal);
    });
    BackColor.on_changed([this](platform::Rgb) { invalidate({0, 0, client_size_.w, client_size_.h}); });
}

Form::~Form() {
    if (hwnd_) app_.platform().destroy_window(hwnd_);
    if (loaded_) app_.remove_form(this);
}

void Form::add_control(Control& c) { controls_.push_back(&c); }

void Form::set_z_order(Control& c, bool to_top) {
    auto it = std::find(controls_.begin(), controls_.end(), &c);
    if (it == controls_.end()) return;
    controls_.erase(it);
    if (to_top) controls_.insert(controls_.begin(), &c);
    else controls_.push_back(&c);
    c.invalidate();
}

float Form::Width() const {
    if (!hwnd_) return design_client_width;
    return static_cast<float>(app_.platform().window_rect(hwnd_).w) * kTwipsPerPixel;
}

float Form::Height() const {
    if (!hwnd_) return design_client_height;
    return static_cast<float>(app_.platform().window_rect(hwnd_).h) * kTwipsPerPixel;
}

void Form::create_window() {
    auto& plat = app_.platform();
    platform::WindowSpec spec;
    spec.title = Caption;
    int w = twips_to_pixels(design_client_width), h = twips_to_pixels(design_client_height);
    int x = twips_to_pixels(design_left), y = twips_to_pixels(design_top);
    if (center_on_screen) {
        platform::PixelSize s = plat.screen_size();
        x = (s.w - w) / 2;
        y = (s.h - h) / 2;
    }
    spec.rect = {x, y, w, h};
    // A system that draws a frame round the client area centres the frame.
    spec.centered = center_on_screen;
    spec.has_border = BorderStyle != FormBorder::None && ControlBox;
    spec.dialog_frame = BorderStyle == FormBorder::FixedDialog || BorderStyle == FormBorder::FixedSingle;
    spec.show_in_taskbar = ShowInTaskbar;
    spec.background = BackColor;
    for (const auto& icon : Icon) spec.icons.push_back(icon.get());
    hwnd_ = plat.create_window(spec);
    client_size_ = {w, h};
}

void Form::Load() {
    if (loaded_) return;
    loaded_ = true;
    app_.add_form(this);
    create_window();
    // The timers count from the moment the window exists.
    for (Control* c : controls_) {
        if (auto* t = dynamic_cast<Timer*>(c)) t->arm();
    }
    if (on_load) on_load();
    // The window has its first size now; a preview placed into its host by
    // hand (never shown through Show) still gets its Resize this way.
    if (loaded_) raise_resize_if_changed();
}

void Form::Show() {
    Load();
    if (!loaded_ || shown_) return;
    shown_ = true;
    app_.platform().show_window(hwnd_, WindowState == FormWindowState::Maximized ? platform::ShowState::Maximized
                                                                                 : platform::ShowState::Normal);
    if (!focus_) focus_first();
    raise_resize_if_changed();
}

void Form::raise_resize_if_changed() {
    if (!hwnd_) return;
    auto r = app_.platform().client_rect(hwnd_);
    if (!r) return;
    platform::PixelSize now{r->w, r->h};
    if (now == resized_size_) return;
    resized_size_ = now;
    client_size_ = now;
    dirty_.clear();
    invalidate({0, 0, now.w, now.h});
    if (on_resize) on_resize();
}

void Form::Unload() {
    if (!loaded_ || unloading_) return;
    unloading_ = true;
    int cancel = 0;
    if (on_unload) on_unload(cancel);
    unloading_ = false;
    if (cancel) return;
    unload_now();
}

void Form::unload_now() {
    for (Control* c : controls_) {
        if (auto* t = dynamic_cast<Timer*>(c)) t->disarm();
    }
    if (hwnd_) app_.platform().destroy_window(hwnd_);
    hwnd_ = 0;
    loaded_ = false;
    shown_ = false;
    focus_ = nullptr;
    dirty_.clear();
    resized_size_ = {-1, -1};
    app_.remove_form(this);
}

void Form::invalidate(const platform::PixelRect& r) {
    if (!hwnd_) return;
    platform::PixelRect c = platform::intersect(r, {0, 0, client_size_.w, client_size_.h});
    if (c.empty()) return;
    // Overlapping areas merge; many scattered ones become one.
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        if (!platform::intersect(*it, {c.x - 1, c.y - 1, c.w + 2, c.h + 2}).empty()) {
            c = platform::unite(c, *it);
            it = dirty_.erase(it);
        } else {
            ++it;
        }
    }
    dirty_.push_back(c);
    if (dirty_.size() > 8) {
        platform::PixelRect all{};
        for (const auto& d : dirty_) all = platform::unite(all, d);
        dirty_.assign(1, all);
    }
}

void Form::paint_dirty() {
    if (!hwnd_) return;
    auto rects = std::move(dirty_);
    dirty_.clear();
    for (const auto& r : rects) {
        app_.platform().paint(hwnd_, r, [&](platform::Painter& p) { paint_all(p, r); });
    }
}

namespace {

// Paints the controls inside `container`, bottom to top: the drawn ones
// first, then the ones with windows of their own, each followed by its
// children.
void paint_layer(const std::vector<Control*>& topmost_first, const Control* container, platform::Painter& p,
                 const platform::PixelRect& area) {
    for (int pass = 0; pass < 2; ++pass) {
        bool windowed = pass == 1;
        for (auto it = topmost_first.rbegin(); it != topmost_first.rend(); ++it) {
            Control* c = *it;
            if (c->container() != container || c->windowed() != windowed) continue;
            if (!c->is_visual() || !c->Visible) continue;
            platform::PixelRect clip = platform::intersect(c->visible_pixel_rect(), area);
            if (clip.empty()) continue;
            p.push_clip(clip);
            c->paint(p, c->pixel_rect());
            p.pop_clip();
            paint_layer(topmost_first, c, p, area);
        }
    }
}

}  // namespace

void Form::paint_all(platform::Painter& p, const platform::PixelRect& r) {
    // Under a picture that covers the whole area the back colour would never
    // show: at full screen that fill is a costly pass over the picture.
    const bool covered = std::any_of(controls_.begin(), controls_.end(), [&](const Control* c) {
        return !c->container() && !c->windowed() && c->is_visual() && c->Visible && c->paints_opaque() &&
               platform::unite(c->visible_pixel_rect(), r) == c->visible_pixel_rect();
    });
    if (!covered) p.fill_rect(r, BackColor);
    paint_layer(controls_, nullptr, p, r);
}

}  // namespace tavrin::forms
