#pragma once
// Opening files and reading the environment with UTF-8 names on every
// system. Windows takes narrow names in the ANSI code page, which cannot
// spell most folder names (an Arabic one, say): there the names go through
// the system's UTF-16 calls instead.
#include <cstdio>
#include <optional>
#include <string>

namespace tavrin::core {

// std::fopen with `path` in UTF-8; nullptr when it cannot be opened.
std::FILE* open_file(const std::string& path, const char* mode);

// The value of environment variable `name` in UTF-8, or nothing when it is
// not set.
std::optional<std::string> environment_variable(const char* name);

}  // namespace tavrin::core
