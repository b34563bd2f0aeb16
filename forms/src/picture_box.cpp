#include "tavrin/forms/picture_box.h"

namespace tavrin::forms {

namespace {
constexpr platform::Rgb kShadow = platform::rgb(160, 160, 160);
constexpr platform::Rgb kDarkShadow = platform::rgb(105, 105, 105);
constexpr platform::Rgb kHighlight = platform::rgb(255, 255, 255);
constexpr platform::Rgb kLight = platform::rgb(227, 227, 227);
}  // namespace

PictureBox::PictureBox(Form& form, std::string name) : Control(form, std::move(name)) {
    auto look = [this](const auto&) { invalidate(); };
    BackColor.on_changed(look);
    BorderStyle.on_changed(look);
}

float PictureBox::client_origin_twips() const { return BorderStyle == 1 ? 2 * kTwipsPerPixel : 0; }

void PictureBox::paint(platform::Painter& p, const platform::PixelRect& r) {
    p.fill_rect(r, BackColor);
    if (BorderStyle != 1 || r.w < 4 || r.h < 4) return;
    // A sunken 3-D edge, two pixels deep.
    p.fill_rect({r.x, r.y, r.w, 1}, kShadow);
    p.fill_rect({r.x, r.y, 1, r.h}, kShadow);
    p.fill_rect({r.x + 1, r.y + 1, r.w - 2, 1}, kDarkShadow);
    p.fill_rect({r.x + 1, r.y + 1, 1, r.h - 2}, kDarkShadow);
    p.fill_rect({r.x, r.bottom() - 1, r.w, 1}, kHighlight);
    p.fill_rect({r.right() - 1, r.y, 1, r.h}, kHighlight);
    p.fill_rect({r.x + 1, r.bottom() - 2, r.w - 2, 1}, kLight);
    p.fill_rect({r.right() - 2, r.y + 1, 1, r.h - 2}, kLight);
}

}  // namespace tavrin::forms
