#pragma once
#include <memory>

#include "tavrin/forms/control.h"

namespace tavrin::forms {

// An image control: a picture drawn on the form's surface, at its natural
// size or stretched to the control.
class ImageBox final : public Control {
public:
    ImageBox(Form& form, std::string name);

    // Setting a picture sizes an unstretched control to it.
    void set_picture(std::shared_ptr<const platform::Image> picture);
    const platform::Image* picture() const { return picture_.get(); }

    Property<bool> Stretch{false};
    // A photograph looks better filtered when stretched; thin line art must
    // keep its exact pixels, so filtering is off unless asked for.
    bool smooth_stretch = false;

    void paint(platform::Painter& painter, const platform::PixelRect& rect) override;
    bool paints_opaque() const override { return Stretch && picture_opaque_; }

private:
    std::shared_ptr<const platform::Image> picture_;
    bool picture_opaque_ = false;
};

}  // namespace tavrin::forms
