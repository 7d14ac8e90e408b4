#pragma once

#include <optional>

namespace engine {

// The process's own memory, as the system counts it.
namespace memory {

// Resident set now and at its peak, in bytes; nullopt where the system does not say
// (only Linux's /proc is read).
struct Resident {
    long long now = 0;
    long long peak = 0;
};
std::optional<Resident> ResidentSet();

// Hands the allocator's free pages back to the system. Loading a scene frees most of what
// it allocated (file bytes, decoded rows, parse trees), but the allocator keeps those
// pages resident for later; once a load has settled they are worth returning. A few
// milliseconds at most; does nothing where the allocator cannot.
void ReleaseFreePages();

}  // namespace memory
}  // namespace engine
