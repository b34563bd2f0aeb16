#include "saver/program_icon.h"

#include "tavrin/assets/assets.h"
#include "tavrin/assets/picture.h"

namespace tavrin::saver {

std::vector<std::shared_ptr<const platform::Image>> ProgramIcon() {
    std::vector<std::shared_ptr<const platform::Image>> icon;
    if (auto images = assets::decode_ico(assets::window_icon_ico())) {
        for (auto& image : images.value()) icon.push_back(std::make_shared<const platform::Image>(std::move(image)));
    }
    return icon;
}

}  // namespace tavrin::saver
