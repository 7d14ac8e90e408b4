/*
 * Looks names up in the host settings, returning a fixed non-zero id on a match and 0 otherwise;
 * the class id feeds the field lookup.
 */
#include "engine/host/SimulatedHost.h"

namespace engine {

namespace {
constexpr std::uint64_t PlayerClassId = 1;
constexpr std::uint64_t ActivityId = 2;
}  // namespace

std::uint64_t SimulatedHost::FindClass(std::string_view className) {
    return className == _settings.playerClass ? PlayerClassId : 0;
}

std::uint64_t SimulatedHost::FindStaticObject(std::uint64_t classId, std::string_view field) {
    return classId == PlayerClassId && field == _settings.activityField ? ActivityId : 0;
}

}  // namespace engine
