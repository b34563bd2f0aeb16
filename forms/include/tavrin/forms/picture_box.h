#pragma once
#include "tavrin/forms/control.h"

namespace tavrin::forms {

// A picture box: a windowed container with a sunken border.
class PictureBox final : public Control {
public:
    PictureBox(Form& form, std::string name);

    Property<platform::Rgb> BackColor{platform::rgb(240, 240, 240)};
    Property<int> BorderStyle{1};  // 0 none, 1 fixed single (3-D)
    Property<bool> AutoRedraw{false};

    bool windowed() const override { return true; }
    bool can_take_focus() const override { return true; }
    float client_origin_twips() const override;
    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;
};

}  // namespace tavrin::forms
