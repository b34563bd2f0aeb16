#pragma once
#include <string>

#include "tavrin/forms/control.h"

namespace tavrin::forms {

enum class TextAlignment { LeftJustify = 0, RightJustify = 1, Center = 2 };

// A label: text drawn on the form's surface. Without AutoSize the caption
// wraps between words within the label's width; a CR LF pair breaks a line.
class Label final : public Control {
public:
    Label(Form& form, std::string name);

    Property<std::string> Caption;
    Property<platform::Rgb> ForeColor{0};
    Property<platform::Rgb> BackColor{platform::rgb(240, 240, 240)};
    Property<int> BackStyle{1};  // 0 transparent, 1 opaque
    Property<std::string> FontName{"MS Sans Serif"};
    Property<float> FontSize{8.25f};
    Property<bool> FontBold{false};
    Property<bool> FontUnderline{false};
    Property<int> FontCharset{0};
    Property<TextAlignment> Alignment{TextAlignment::LeftJustify};
    Property<bool> AutoSize{false};
    Property<bool> WordWrap{false};
    Property<bool> RightToLeft{false};

    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;
    platform::TextBlock text_block() const;

private:
    void text_changed();
    void fit_to_caption();
};

}  // namespace tavrin::forms
