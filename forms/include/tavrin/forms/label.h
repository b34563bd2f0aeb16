#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tavrin/forms/control.h"

namespace tavrin::forms {

enum class TextAlignment { LeftJustify = 0, RightJustify = 1, Center = 2 };

// A label: text drawn on the form's surface. Without AutoSize the caption
// wraps between words within the label's width; a CR LF pair breaks a line.
class Label final : public Control {
public:
    Label(Form& form, std::string name);
    ~Label() override;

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
    // Captions the label will show later, readied in its font and width
    // (Platform::prepare_text) as idle work of the application, one a piece,
    // from its first paint on: the first frame waits for none of them.
    void prepare_captions(std::vector<std::string> captions);

private:
    void text_changed();
    void fit_to_caption();
    bool prepare_next();
    std::vector<std::string> to_prepare_;
    std::size_t prepared_ = 0;
    bool preparing_ = false;
};

}  // namespace tavrin::forms
