#pragma once
// What the program asks about its own process and the processes around it.
#include <cstdint>
#include <string>

#include "tavrin/core/expected.h"

namespace tavrin::platform::posix {

std::int64_t monotonic_ms();
std::int64_t wall_clock_ms();

// The folder of the running program file, without a trailing slash.
std::string executable_folder();
// True when another live process (not this one, not a zombie) runs a
// program file of the same name as this one.
bool same_program_running(const std::string& proc_root = "/proc");
// The file name (no folder) a process runs: from <proc>/<pid>/exe, or from
// the first word of its command line when the link cannot be read.
std::string process_program_name(const std::string& proc_dir);
// Starts `program argument` detached from this process: it is not waited
// for and leaves no zombie. Fails when the program cannot be started.
Expected<void> spawn_detached(const std::string& program, const std::string& argument);

}  // namespace tavrin::platform::posix
