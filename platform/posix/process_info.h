#pragma once
// What the program asks about its own process and the processes around it.
#include <cstdint>
#include <string>

#include "tavrin/core/expected.h"

namespace tavrin::platform::posix {

std::int64_t monotonic_ms();
std::int64_t wall_clock_ms();
// How long this process has run: from the moment its code first ran, before
// main. (The kernel's record of the start is not used: in some sandboxes
// it is more than a second off the clocks a process can read.)
std::int64_t process_age_ms();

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
