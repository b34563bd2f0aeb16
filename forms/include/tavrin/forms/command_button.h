#pragma once
#include <string>

#include "tavrin/forms/control.h"

namespace tavrin::forms {

class CommandButton final : public Control {
public:
    CommandButton(Form& form, std::string name);

    Property<std::string> Caption;
    // The default button answers Enter, the cancel button Esc, from anywhere
    // on the form.
    bool Default = false;
    bool Cancel = false;
    Property<std::string> FontName{"MS Sans Serif"};
    Property<float> FontSize{8.25f};
    Property<bool> FontBold{false};

    bool windowed() const override { return true; }
    bool can_take_focus() const override { return true; }
    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;
    // Presses the button: raises Click.
    void press();
};

}  // namespace tavrin::forms
