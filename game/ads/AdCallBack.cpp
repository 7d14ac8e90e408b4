/*
 * Combines, removes, compares and runs lists of targets. Matching goes by target id, since
 * std::function cannot be compared, so a copy of a callback equals it while two callbacks built
 * separately from the same function do not.
 */
#include "game/ads/AdCallBack.h"

#include <algorithm>

namespace game {

std::uint64_t AdCallBack::NextId() {
    static std::uint64_t next = 0;
    return ++next;
}

void AdCallBack::operator()() const {
    // A target may change the callback it was stored in; run what was there on entry.
    auto targets = _targets;
    for (auto& t : targets) t.fn();
}

AdCallBack& AdCallBack::operator+=(const AdCallBack& other) {
    auto add = other._targets;  // `other` may be this very callback
    _targets.insert(_targets.end(), add.begin(), add.end());
    return *this;
}

AdCallBack& AdCallBack::operator-=(const AdCallBack& other) {
    // Taken before anything is erased, because `other` may be this same callback and would shrink
    // with it.
    const auto n = other._targets.size();
    if (n == 0 || n > _targets.size()) return *this;
    // Searches from the back: with 5 targets and n = 2, start takes 3, 2, 1 and 0. Testing before
    // decrementing lets the unsigned index reach 0 and stop there.
    for (std::size_t start = _targets.size() - n + 1; start-- > 0;) {
        bool match =
            std::equal(other._targets.begin(), other._targets.end(), _targets.begin() + start,
                       [](const Target& a, const Target& b) { return a.id == b.id; });
        if (match) {
            _targets.erase(_targets.begin() + start, _targets.begin() + start + n);
            break;
        }
    }
    return *this;
}

bool operator==(const AdCallBack& a, const AdCallBack& b) {
    return std::equal(
        a._targets.begin(), a._targets.end(), b._targets.begin(), b._targets.end(),
        [](const AdCallBack::Target& x, const AdCallBack::Target& y) { return x.id == y.id; });
}

}  // namespace game
