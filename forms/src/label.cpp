#include "tavrin/forms/label.h"

#include <cmath>

#include "tavrin/forms/application.h"
#include "tavrin/forms/form.h"
#include "tavrin/forms/trace.h"

namespace tavrin::forms {

Label::Label(Form& form, std::string name) : Control(form, std::move(name)) {
    auto text = [this](const auto&) { text_changed(); };
    Caption.on_changed([this](const std::string&) {
        if (trace_on()) trace("caption " + this->name(), Caption.get());
        text_changed();
    });
    FontName.on_changed(text);
    FontSize.on_changed(text);
    FontBold.on_changed(text);
    FontUnderline.on_changed(text);
    AutoSize.on_changed(text);
    WordWrap.on_changed(text);
    auto look = [this](const auto&) { invalidate(); };
    ForeColor.on_changed(look);
    BackColor.on_changed(look);
    BackStyle.on_changed(look);
    Alignment.on_changed(look);
    RightToLeft.on_changed(look);
}

Label::~Label() { form().app().drop_idle_work(this); }

platform::TextBlock Label::text_block() const {
    platform::TextBlock t;
    t.utf8 = Caption;
    t.font = {FontName, FontSize, FontBold, false, FontUnderline};
    t.color = ForeColor;
    switch (Alignment.get()) {
        case TextAlignment::LeftJustify: t.align = platform::TextAlign::Left; break;
        case TextAlignment::RightJustify: t.align = platform::TextAlign::Right; break;
        case TextAlignment::Center: t.align = platform::TextAlign::Center; break;
    }
    // A label that does not size itself keeps its text inside its width.
    t.wrap = !AutoSize || WordWrap;
    return t;
}

void Label::text_changed() {
    if (AutoSize) fit_to_caption();
    invalidate();
}

void Label::fit_to_caption() {
    platform::TextBlock t = text_block();
    t.wrap = false;
    platform::PixelSize s = form().app().platform().measure_text(t, 0);
    Width = static_cast<float>(s.w) * kTwipsPerPixel;
    Height = static_cast<float>(s.h) * kTwipsPerPixel;
}

void Label::prepare_captions(std::vector<std::string> captions) {
    to_prepare_ = std::move(captions);
    prepared_ = 0;
}

bool Label::prepare_next() {
    if (prepared_ < to_prepare_.size()) {
        platform::TextBlock t = text_block();
        t.utf8 = to_prepare_[prepared_++];
        form().app().platform().prepare_text(t, t.wrap ? pixel_rect().w : 0);
    }
    if (prepared_ < to_prepare_.size()) return true;
    to_prepare_ = {};
    prepared_ = 0;
    preparing_ = false;
    return false;
}

void Label::paint(platform::Painter& painter, const platform::PixelRect& rect) {
    if (!preparing_ && prepared_ < to_prepare_.size()) {
        preparing_ = true;
        form().app().add_idle_work(this, [this] { return prepare_next(); });
    }
    if (BackStyle == 1) painter.fill_rect(rect, BackColor);
    if (Caption.get().empty() || rect.empty()) return;
    painter.draw_text(text_block(), rect);
}

}  // namespace tavrin::forms
