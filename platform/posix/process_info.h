#pragma once
// What the program asks about its own process and the processes around it.
#include <cstdint>
#include <optional>
#include <string>

#include "tavrin/core/expected.h"

namespace tavrin::platform::posix {

std::int64_t monotonic_ms();
std::int64_t wall_clock_ms();
// How long this process has run, from the kernel's record of its start (to
// the kernel's clock tick, 10 ms); nothing when it cannot be read.
std::optional<std::int64_t> process_age_ms();

// The name (no folder) of the running program file.
std::string program_file_name();
// The folder of the running program file, without a trailing slash.
std::string executable_folder();
// The file name (no folder) a process runs: from <proc>/<pid>/exe, or from
// the first word of its command line when the link cannot be read.
std::string process_program_name(const std::string& proc_dir);
// Starts `program argument` detached from this process: it is not waited
// for and leaves no zombie. Fails when the program cannot be started.
Expected<void> spawn_detached(const std::string& program, const std::string& argument);

}  // namespace tavrin::platform::posix
