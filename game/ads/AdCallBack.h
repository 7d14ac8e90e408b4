#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace game {

// A parameterless callback that can hold several targets, run in the order they were
// combined. Each target made from a function gets an identity of its own that copies
// share, so a target can be removed again by the callback it came from.
class AdCallBack {
  public:
    AdCallBack() = default;
    AdCallBack(std::nullptr_t) {}
    // An empty callable (an empty std::function, a null function pointer) makes an empty
    // callback, so "is anything waiting" stays true only for something that can run.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, AdCallBack> &&
                                                std::is_invocable_r_v<void, F&>>>
    AdCallBack(F fn) {
        std::function<void()> target(std::move(fn));
        if (target) _targets.push_back({NextId(), std::move(target)});
    }

    explicit operator bool() const { return !_targets.empty(); }
    std::size_t TargetCount() const { return _targets.size(); }

    // Runs every target in order.
    void operator()() const;

    // This callback followed by every target of `other`.
    AdCallBack& operator+=(const AdCallBack& other);
    // Removes the last occurrence of `other`'s targets as one run; unchanged when
    // `other` does not occur.
    AdCallBack& operator-=(const AdCallBack& other);

    friend bool operator==(const AdCallBack& a, const AdCallBack& b);

  private:
    struct Target {
        std::uint64_t id;
        std::function<void()> fn;
    };
    static std::uint64_t NextId();
    std::vector<Target> _targets;
};

}  // namespace game
