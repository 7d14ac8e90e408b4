#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Easing curves: f(0) = 0 and f(1) = 1 (Back and Elastic overshoot in between; a Flash
// with an even count ends back at 0). Unset means "the tween's default": OutQuad for
// value tweens, Linear for shakes.
enum class Ease {
    Unset,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
    // The value runs to the end, back toward the start, and so on: `Flash` segments of
    // straight runs, the In/Out/InOut forms shape each run. An odd count ends at the end
    // value, an even one back at the start.
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr Ease DefaultEase = Ease::OutQuad;

// Curve parameters. `overshoot` is the Back overshoot, the Elastic amplitude or the
// Flash count; `period` is the Elastic period (fraction of the duration) or the Flash
// damping in [0, 1] (0: every run goes all the way back; more: each later run turns
// back less far).
struct EaseParams {
    float overshoot;
    float period;
};
inline constexpr float DefaultBackOvershoot = 1.70158f;
inline constexpr float DefaultElasticAmplitude = 1.0f;
inline constexpr float DefaultElasticPeriod = 0.3f;
inline constexpr float DefaultFlashCount = 3.0f;
EaseParams DefaultEaseParams(Ease ease);

// Eased progress for t in [0, 1] (clamped). Unset evaluates as DefaultEase.
float Evaluate(Ease ease, float t);
float Evaluate(Ease ease, float t, EaseParams params);

// "OutBack" <-> Ease::OutBack, for data files and logs.
std::string_view EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace engine
