#include "tavrin/forms/image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tavrin::forms {

ImageBox::ImageBox(Form& form, std::string name) : Control(form, std::move(name)) {
    Stretch.on_changed([this](bool) { invalidate(); });
}

void ImageBox::set_picture(std::shared_ptr<const platform::Image> picture) {
    if (picture == picture_) return;
    picture_ = std::move(picture);
    const std::size_t count = picture_ ? static_cast<std::size_t>(std::max(0, picture_->width)) *
                                             static_cast<std::size_t>(std::max(0, picture_->height))
                                       : 0;
    picture_opaque_ =
        count > 0 && picture_->pixels.size() >= count &&
        std::all_of(picture_->pixels.begin(), picture_->pixels.begin() + static_cast<std::ptrdiff_t>(count),
                    [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    if (picture_ && !Stretch) {
        Width = static_cast<float>(picture_->width) * kTwipsPerPixel;
        Height = static_cast<float>(picture_->height) * kTwipsPerPixel;
    }
    invalidate();
}

void ImageBox::paint(platform::Painter& painter, const platform::PixelRect& rect) {
    if (!picture_ || rect.empty()) return;
    if (Stretch) {
        painter.draw_image(*picture_, rect, smooth_stretch);
        return;
    }
    // At its natural size, cut to the control.
    painter.push_clip(rect);
    painter.draw_image(*picture_, {rect.x, rect.y, picture_->width, picture_->height}, false);
    painter.pop_clip();
}

}  // namespace tavrin::forms
