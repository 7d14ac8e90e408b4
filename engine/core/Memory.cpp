/*
 * Reads the process's resident memory from the system and returns unused heap pages to it, with
 * each function falling back to no result or no effect on other platforms.
 */
#include "engine/core/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>

namespace engine::memory {

std::optional<Resident> ResidentSet() {
#if defined(__linux__)
    std::ifstream status("/proc/self/status");
    if (!status) return std::nullopt;
    Resident r;
    bool haveNow = false, havePeak = false;
    std::string line;
    // "VmRSS:     68104 kB"
    auto kilobytes = [](const std::string& l) {
        // strtoll skips the padding and stops at " kB", so the sample line gives 68104, stored as
        // 69738496 bytes.
        return std::strtoll(l.c_str() + l.find(':') + 1, nullptr, 10);
    };
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            r.now = kilobytes(line) * 1024;
            haveNow = true;
        } else if (line.rfind("VmHWM:", 0) == 0) {
            r.peak = kilobytes(line) * 1024;
            havePeak = true;
        }
    }
    // Both fields are required, so a missing one never passes for zero bytes.
    if (!haveNow || !havePeak) return std::nullopt;
    return r;
#else
    return std::nullopt;
#endif
}

void ReleaseFreePages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine::memory
