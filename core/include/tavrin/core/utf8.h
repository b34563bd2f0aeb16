#pragma once
// UTF-8, the one text encoding inside the program.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::core {

// Appends one code point. Values that are no character (surrogates, beyond
// U+10FFFF) are written as U+FFFD.
void append_utf8(std::string& out, char32_t c);

// Reads the sequence at `pos` and moves past it; nothing when it is
// malformed (bad lead or continuation byte, overlong form, surrogate, beyond
// U+10FFFF, cut off at the end), and then `pos` stays.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& pos);

// Appends one code point as UTF-16: a surrogate pair beyond U+FFFF.
void append_utf16(std::u16string& out, char32_t c);

// UTF-8 as UTF-16 code units; a malformed byte becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);

// Latin-1 bytes (every byte is the code point of the same value) as UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

// UTF-16 little-endian code units as UTF-8, up to the first zero unit. A
// surrogate pair joins; an unpaired surrogate becomes U+FFFD.
std::string utf16le_to_utf8(const unsigned char* bytes, std::size_t size);

}  // namespace tavrin::core
