#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::forms {

// Window definitions store Arabic text in the code page windows-1256, one
// byte per character; at run time text is handled as UTF-8.

// Decodes windows-1256 bytes to UTF-8. Every one of the 256 byte values has a
// character, so this never fails.
std::string cp1256_to_utf8(std::string_view bytes);

// Encodes UTF-8 text to windows-1256. Returns nullopt when the text holds a
// character that has no windows-1256 byte, or is not valid UTF-8.
std::optional<std::string> utf8_to_cp1256(std::string_view utf8);

}  // namespace tavrin::forms
