#include "message_map.h"

#include "tavrin/core/utf8.h"

namespace tavrin::platform::win32 {

namespace {

// Message numbers and flags, as the system defines them.
constexpr unsigned kWmKeyDown = 0x0100, kWmKeyUp = 0x0101, kWmChar = 0x0102, kWmSysKeyDown = 0x0104,
                   kWmSysKeyUp = 0x0105, kWmSysChar = 0x0106, kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201,
                   kWmLButtonUp = 0x0202, kWmRButtonDown = 0x0204, kWmRButtonUp = 0x0205, kWmMButtonDown = 0x0207,
                   kWmMButtonUp = 0x0208;

// Mouse positions are two signed 16-bit numbers: a captured pointer left of
// or above the window gives negative ones.
int low_word_signed(std::int64_t l) { return static_cast<std::int16_t>(l & 0xFFFF); }
int high_word_signed(std::int64_t l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

Event mouse(EventType type, WindowHandle w, const Message& m, int button, Modifiers mods) {
    Event e;
    e.type = type;
    e.window = w;
    e.x = low_word_signed(m.lparam);
    e.y = high_word_signed(m.lparam);
    e.button = button;
    e.shift = shift_state(mods);
    return e;
}

}  // namespace

int shift_state(Modifiers mods) { return (mods.shift ? 1 : 0) | (mods.control ? 2 : 0) | (mods.alt ? 4 : 0); }

std::optional<Event> map_input(const Message& m, WindowHandle w, Modifiers mods, char16_t& pending_high) {
    switch (m.id) {
        case kWmMouseMove: return mouse(EventType::MouseMove, w, m, 0, mods);
        case kWmLButtonDown: return mouse(EventType::MouseDown, w, m, 1, mods);
        case kWmLButtonUp: return mouse(EventType::MouseUp, w, m, 1, mods);
        case kWmRButtonDown: return mouse(EventType::MouseDown, w, m, 2, mods);
        case kWmRButtonUp: return mouse(EventType::MouseUp, w, m, 2, mods);
        case kWmMButtonDown: return mouse(EventType::MouseDown, w, m, 4, mods);
        case kWmMButtonUp: return mouse(EventType::MouseUp, w, m, 4, mods);
        case kWmKeyDown:
        case kWmSysKeyDown:
        case kWmKeyUp:
        case kWmSysKeyUp: {
            // The system's virtual-key codes are the program's key codes.
            Event e;
            e.type = (m.id == kWmKeyDown || m.id == kWmSysKeyDown) ? EventType::KeyDown : EventType::KeyUp;
            e.window = w;
            e.key = static_cast<int>(m.wparam & 0xFF);
            e.shift = shift_state(mods);
            return e;
        }
        case kWmChar: {
            auto unit = static_cast<char16_t>(m.wparam & 0xFFFF);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                pending_high = unit;
                return std::nullopt;
            }
            char32_t ch = unit;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                if (!pending_high) return std::nullopt;
                ch = 0x10000 + ((static_cast<char32_t>(pending_high) - 0xD800) << 10) + (unit - 0xDC00);
            }
            pending_high = 0;
            Event e;
            e.type = EventType::Char;
            e.window = w;
            e.ch = ch;
            e.shift = shift_state(mods);
            return e;
        }
        case kWmSysChar: return std::nullopt;  // Alt with a key is a menu key, never a character
        default: return std::nullopt;
    }
}

std::intptr_t to_native_handle(WindowHandle w) {
    // Only the low 32 bits name a window; a value above them came from an
    // unsigned reading of a 32-bit handle and is folded back.
    return static_cast<std::intptr_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(w & 0xFFFFFFFF)));
}

WindowHandle from_native_handle(std::intptr_t h) { return static_cast<WindowHandle>(h); }

std::u16string arguments_of(std::u16string_view line) {
    std::size_t i = 0;
    // The program's name ends at the closing quote, or at the first blank.
    if (i < line.size() && line[i] == u'"') {
        ++i;
        while (i < line.size() && line[i] != u'"') ++i;
        if (i < line.size()) ++i;
    }
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    return std::u16string(line.substr(i));
}

std::u16string to_utf16(std::string_view utf8) { return core::utf8_to_utf16(utf8); }

std::string to_utf8(std::u16string_view utf16) {
    std::string bytes;
    bytes.reserve(utf16.size() * 2);
    for (char16_t u : utf16) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return core::utf16le_to_utf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace tavrin::platform::win32
