#pragma once
// The stored settings a hosted component is created from, as the window
// definition keeps them: a byte stream per component.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>

#include "tavrin/core/expected.h"

namespace tavrin::saver {

// The vector-animation player's stream: a four-byte signature, a version
// word, the box in hundredths of a millimetre, then tagged values (8: text,
// UTF-16LE with a byte count; 11: boolean, -1 true) in a fixed order.
struct FlashSettings {
    std::uint32_t version = 0;
    std::int32_t width_himetric = 0, height_himetric = 0;
    std::map<std::string, std::variant<std::string, bool>> values;
    std::string text(const std::string& name) const;
    bool flag(const std::string& name) const;
};
Expected<FlashSettings> parse_flash_state(std::span<const std::uint8_t> stream);

// The media player's stream: signature, version, the box, and settings of
// its own that nothing here relies on.
struct MediaSettings {
    std::uint32_t version = 0;
    std::int32_t width_himetric = 0, height_himetric = 0;
    double duration_s = 0;
};
Expected<MediaSettings> parse_media_state(std::span<const std::uint8_t> stream);

}  // namespace tavrin::saver
