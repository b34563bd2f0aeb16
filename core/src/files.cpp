#include "tavrin/core/files.h"

#include <cstdlib>

#ifdef _WIN32
#include <cwchar>

#include "tavrin/core/utf8.h"
#endif

namespace tavrin::core {

#ifdef _WIN32

namespace {

std::wstring wide(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

}  // namespace

std::FILE* open_file(const std::string& path, const char* mode) {
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

std::optional<std::string> environment_variable(const char* name) {
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (!value) return std::nullopt;
    // Windows' wide strings are UTF-16 in the machine's own little-endian order.
    return utf16le_to_utf8(reinterpret_cast<const unsigned char*>(value), std::wcslen(value) * sizeof(wchar_t));
}

#else

std::FILE* open_file(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::optional<std::string> environment_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

#endif

}  // namespace tavrin::core
