#include "hosted_state.h"

#include "tavrin/forms/codepage.h"

#include <array>
#include <cstring>

namespace tavrin::saver {

namespace {

// The settings of the vector-animation player, in stream order.
constexpr std::array<const char*, 17> kFlashNames = {
    "FlashVars", "Movie", "Src",  "WMode",        "Play",        "Loop",     "Quality",     "SAlign",   "Menu",
    "Base",      "AllowScriptAccess", "Scale", "DeviceFont", "EmbedMovie", "BGColor", "SWRemote", "MovieData"};

class Reader final {
public:
    explicit Reader(std::span<const std::uint8_t> s) : s_(s) {}
    bool u16(std::uint16_t& v) { return take(&v, 2); }
    bool u32(std::uint32_t& v) { return take(&v, 4); }
    bool bytes(std::size_t n, std::span<const std::uint8_t>& out) {
        if (n > s_.size() - at_) return false;
        out = s_.subspan(at_, n);
        at_ += n;
        return true;
    }
    bool take(void* v, std::size_t n) {
        if (n > s_.size() - at_) return false;
        std::memcpy(v, s_.data() + at_, n);  // the streams are little-endian, as is this machine
        at_ += n;
        return true;
    }

private:
    std::span<const std::uint8_t> s_;
    std::size_t at_ = 0;
};

std::string utf16le_to_utf8(std::span<const std::uint8_t> b) {
    std::string out;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        char32_t c = b[i] | (b[i + 1] << 8);
        if (c == 0) break;
        forms::append_utf8(out, c);
    }
    return out;
}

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
            s.values[name] = utf16le_to_utf8(text);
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
    std::memcpy(&s.duration_s, &bits, sizeof s.duration_s);
    return s;
}

}  // namespace tavrin::saver
