#pragma once
// Checks of the program's own invariants. Unlike assert they stay on in
// release builds: a broken invariant ends the process with a message
// instead of running on into undefined behaviour.

namespace tavrin::core {

[[noreturn]] void check_failed(const char* condition, const char* message, const char* file, int line);

}  // namespace tavrin::core

#define TAVRIN_CHECK(condition, message) \
    ((condition) ? (void)0 : ::tavrin::core::check_failed(#condition, message, __FILE__, __LINE__))
