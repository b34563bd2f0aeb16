#pragma once
// Script strings are stored as UTF-8 bytes, but the String methods index
// them in UTF-16 code units (SWF 6 and later) or bytes (SWF 5 and older,
// whose strings are in the system's code page).
#include <string>
#include <string_view>

namespace tavrin::swf::avm1 {

// Bytes that are not valid UTF-8 become one unit each, as Latin-1.
std::u16string to_units(std::string_view s, int version);
std::string from_units(std::u16string_view u, int version);
std::size_t unit_count(std::string_view s, int version);

}  // namespace tavrin::swf::avm1
