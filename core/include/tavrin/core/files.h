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

// The folder where this user's programs keep what they can make again (a
// cache), with `name` below it: $XDG_CACHE_HOME/name (or ~/.cache/name) on
// POSIX systems, %LOCALAPPDATA%\name on Windows. Nothing when the system
// says of no such place. The folder is not created.
std::optional<std::string> user_cache_folder(const std::string& posix_name, const std::string& windows_name);

// Creates the folder and those above it that are missing; true when it
// exists afterwards.
bool make_folders(const std::string& path);

// Moves `from` over `to` in one step, replacing what was there, so that a
// reader sees the old file or the new one whole; false on failure.
bool replace_file(const std::string& from, const std::string& to);

// Creates an empty file that must not exist yet, in one step; false when
// it exists already or cannot be made.
bool create_new_file(const std::string& path);

// Removes a file; false when it could not.
bool remove_file(const std::string& path);

// Seconds since the file was last written; nothing when there is no file.
std::optional<double> file_age_seconds(const std::string& path);

// Lowers the calling thread's scheduling priority, for background work
// that must never hold up the thread that draws and answers input.
void lower_current_thread_priority();

}  // namespace tavrin::core
