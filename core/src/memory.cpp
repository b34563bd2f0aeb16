#include "tavrin/core/memory.h"

#include <cstdint>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tavrin::core {

void populate_memory(void* data, std::size_t bytes) {
#if !defined(_WIN32) && defined(MADV_POPULATE_WRITE)
    // Below a few pages the faults are as cheap as the call.
    constexpr std::size_t kWorthFrom = 64u << 10;
    if (!data || bytes < kWorthFrom) return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace tavrin::core
