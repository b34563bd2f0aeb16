#include "hosted_state.h"

#include <array>
#include <bit>

#include "tavrin/core/little_endian.h"
#include "tavrin/core/utf8.h"

namespace tavrin::saver {

namespace {

// The settings of the vector-animation player, in stream order.
constexpr std::array<const char*, 17> kFlashNames = {
    "FlashVars", "Movie", "Src",  "WMode",        "Play",        "Loop",     "Quality",     "SAlign",   "Menu",
    "Base",      "AllowScriptAccess", "Scale", "DeviceFont", "EmbedMovie", "BGColor", "SWRemote", "MovieData"};

class Reader final {
public:
    explicit Reader(std::span<const std::uint8_t> s) : s_(s) {}
    bool u16(std::uint16_t& v) {
        std::span<const std::uint8_t> b;
        if (!bytes(2, b)) return false;
        v = core::le16(b.data());
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::span<const std::uint8_t> b;
        if (!bytes(4, b)) return false;
        v = core::le32(b.data());
        return true;
    }
    bool bytes(std::size_t n, std::span<const std::uint8_t>& out) {
        if (n > s_.size() - at_) return false;
        out = s_.subspan(at_, n);
        at_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> s_;
    std::size_t at_ = 0;
};

}  // namespace

std::string FlashSettings::text(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return {};
    return std::get<std::string>(it->second);
}

bool FlashSettings::flag(const std::string& name) const {
    auto it = values.find(name);
    return it != values.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

Expected<FlashSettings> parse_flash_state(std::span<const std::uint8_t> stream) {
    Reader r(stream);
    std::uint32_t sig = 0;
    FlashSettings s;
    std::uint32_t w = 0, h = 0;
    if (!r.u32(sig) || sig != 0x55665567u) return Error{"not a vector-animation player state"};
    if (!r.u32(s.version) || !r.u32(w) || !r.u32(h)) return Error{"truncated player state"};
    s.width_himetric = static_cast<std::int32_t>(w);
    s.height_himetric = static_cast<std::int32_t>(h);
    for (const char* name : kFlashNames) {
        std::uint16_t tag = 0;
        if (!r.u16(tag)) return Error{std::string("truncated at setting ") + name};
        if (tag == 8) {
            std::uint32_t n = 0;
            std::span<const std::uint8_t> text;
            if (!r.u32(n) || !r.bytes(n, text)) return Error{std::string("bad text for ") + name};
            s.values[name] = core::utf16le_to_utf8(text.data(), text.size());
        } else if (tag == 11) {
            std::uint16_t b = 0;
            if (!r.u16(b)) return Error{std::string("bad boolean for ") + name};
            s.values[name] = b != 0;
        } else {
            return Error{std::string("unknown value type for ") + name};
        }
    }
    return s;
}

Expected<MediaSettings> parse_media_state(std::span<const std::uint8_t> stream) {
    Reader r(stream);
    std::uint32_t sig = 0, w = 0, h = 0;
    MediaSettings s;
    if (!r.u32(sig) || sig != 0x12344321u) return Error{"not a media player state"};
    if (!r.u32(s.version) || !r.u32(w) || !r.u32(h)) return Error{"truncated media player state"};
    s.width_himetric = static_cast<std::int32_t>(w);
    s.height_himetric = static_cast<std::int32_t>(h);
    std::array<std::uint32_t, 27> words{};
    for (auto& word : words) {
        if (!r.u32(word)) return Error{"truncated media player settings"};
    }
    // Words 17 and 18 hold the recording's length as a double, high word last.
    std::uint64_t bits = (static_cast<std::uint64_t>(words[17]) << 32) | words[16];
    s.duration_s = std::bit_cast<double>(bits);
    return s;
}

}  // namespace tavrin::saver
