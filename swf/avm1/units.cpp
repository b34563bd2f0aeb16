#include "avm1/units.h"

#include "tavrin/core/utf8.h"

namespace tavrin::swf::avm1 {

std::u16string to_units(std::string_view s, int version) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto decoded = version >= 6 ? core::next_code_point(s, i) : std::nullopt;
        if (!decoded) {
            out += static_cast<char16_t>(static_cast<unsigned char>(s[i++]));
            continue;
        }
        core::append_utf16(out, *decoded);
    }
    return out;
}

std::string from_units(std::u16string_view u, int version) {
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (version < 6 && c < 0x100) {
            out += static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        core::append_utf8(out, c);
    }
    return out;
}

std::size_t unit_count(std::string_view s, int version) {
    if (version < 6) return s.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto cp = core::next_code_point(s, i);
        if (!cp) ++i;
        n += cp && *cp >= 0x10000 ? 2 : 1;
    }
    return n;
}

}  // namespace tavrin::swf::avm1
