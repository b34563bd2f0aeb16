#include "tavrin/forms/command_button.h"

#include "tavrin/forms/application.h"
#include "tavrin/forms/form.h"

namespace tavrin::forms {

namespace {
constexpr platform::Rgb kFace = platform::rgb(240, 240, 240);
constexpr platform::Rgb kShadow = platform::rgb(160, 160, 160);
constexpr platform::Rgb kDarkShadow = platform::rgb(105, 105, 105);
constexpr platform::Rgb kHighlight = platform::rgb(255, 255, 255);
constexpr platform::Rgb kText = platform::rgb(0, 0, 0);
}  // namespace

CommandButton::CommandButton(Form& form, std::string name) : Control(form, std::move(name)) {
    auto look = [this](const auto&) { invalidate(); };
    Caption.on_changed(look);
    FontName.on_changed(look);
    FontSize.on_changed(look);
    FontBold.on_changed(look);
}

void CommandButton::press() {
    if (on_click) on_click();
}

void CommandButton::paint(platform::Painter& p, const platform::PixelRect& r) {
    p.fill_rect(r, kFace);
    if (r.w < 4 || r.h < 4) return;
    // The default button wears a dark outer line.
    bool heavy = Default || form().ActiveControl() == this;
    platform::PixelRect b = r;
    if (heavy) {
        p.fill_rect({b.x, b.y, b.w, 1}, kDarkShadow);
        p.fill_rect({b.x, b.bottom() - 1, b.w, 1}, kDarkShadow);
        p.fill_rect({b.x, b.y, 1, b.h}, kDarkShadow);
        p.fill_rect({b.right() - 1, b.y, 1, b.h}, kDarkShadow);
        b = {b.x + 1, b.y + 1, b.w - 2, b.h - 2};
    }
    p.fill_rect({b.x, b.y, b.w, 1}, kHighlight);
    p.fill_rect({b.x, b.y, 1, b.h}, kHighlight);
    p.fill_rect({b.x, b.bottom() - 1, b.w, 1}, kDarkShadow);
    p.fill_rect({b.right() - 1, b.y, 1, b.h}, kDarkShadow);
    p.fill_rect({b.x + 1, b.bottom() - 2, b.w - 2, 1}, kShadow);
    p.fill_rect({b.right() - 2, b.y + 1, 1, b.h - 2}, kShadow);
    if (Caption.get().empty()) return;
    platform::TextBlock t;
    t.utf8 = Caption;
    t.font = {FontName, FontSize, FontBold, false, false};
    t.color = kText;
    t.align = platform::TextAlign::Center;
    auto& plat = form().app().platform();
    platform::PixelSize s = plat.measure_text(t, 0);
    platform::PixelRect box{b.x + 2, b.y + (b.h - s.h) / 2, b.w - 4, s.h};
    p.push_clip({b.x + 2, b.y + 2, b.w - 4, b.h - 4});
    p.draw_text(t, box);
    p.pop_clip();
}

}  // namespace tavrin::forms
