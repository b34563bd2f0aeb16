#include "tavrin/forms/control.h"

#include <cmath>

#include "tavrin/forms/form.h"

namespace tavrin::forms {

int twips_to_pixels(float twips) { return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel)); }

Control::Control(Form& form, std::string name, Control* container)
    : form_(form), name_(std::move(name)), container_(container) {
    auto placement = [this](const auto&) { moved(); };
    Left.on_changed(placement);
    Top.on_changed(placement);
    Width.on_changed(placement);
    Height.on_changed(placement);
    Visible.on_changed(placement);
    form_.add_control(*this);
}

Control::~Control() = default;

bool Control::shown() const {
    for (const Control* c = this; c; c = c->container_) {
        if (!c->Visible) return false;
    }
    return true;
}

float Control::absolute_left() const {
    float x = Left;
    for (const Control* c = container_; c; c = c->container_) x += c->Left + c->client_origin_twips();
    return x;
}

float Control::absolute_top() const {
    float y = Top;
    for (const Control* c = container_; c; c = c->container_) y += c->Top + c->client_origin_twips();
    return y;
}

platform::PixelRect Control::pixel_rect() const {
    float l = absolute_left(), t = absolute_top();
    int x0 = twips_to_pixels(l), y0 = twips_to_pixels(t);
    int x1 = twips_to_pixels(l + Width), y1 = twips_to_pixels(t + Height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

platform::PixelRect Control::visible_pixel_rect() const {
    platform::PixelRect r = pixel_rect();
    for (const Control* c = container_; c; c = c->container_) {
        platform::PixelRect inner = c->pixel_rect();
        int inset = twips_to_pixels(c->client_origin_twips());
        inner = {inner.x + inset, inner.y + inset, inner.w - 2 * inset, inner.h - 2 * inset};
        r = platform::intersect(r, inner);
    }
    return r;
}

void Control::paint(platform::Painter&, const platform::PixelRect&) {}

void Control::invalidate() {
    if (!is_visual()) return;
    form_.invalidate(visible_pixel_rect());
}

void Control::moved() {
    if (!is_visual()) return;
    form_.invalidate(last_rect_);
    last_rect_ = shown() ? visible_pixel_rect() : platform::PixelRect{};
    form_.invalidate(last_rect_);
    placement_changed();
}

}  // namespace tavrin::forms
