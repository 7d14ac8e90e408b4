/*
 * Maps linear tween progress to eased progress and converts easing curves to and from their names.
 * The two-argument Evaluate fills in default parameters and calls the full one, which settles the
 * ends of the range and then picks the formula. Larger curve families have helpers above it,
 * several of which build an in-out curve from its "in" half or take the shape as a function
 * pointer. The code keeps no state, so a result depends on the arguments alone.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Four parabolas, each measured from its own lowest point after the first one has reached 1. At t
// = 0.5 the second applies: t becomes about -0.0455, and the result is 0.0156 + 0.75 = 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude below 1 cannot reach the end value; the phase shift keeps f(0) = 0.
float ElasticShift(float& amplitude, float period) {
    // The amplitude is changed in the caller too, which uses it afterwards. At exactly 1 both
    // branches agree, since asin(1) is a quarter turn; below 1 the asin would be undefined.
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    return period / (2.0f * Pi) * std::asin(1.0f / amplitude);
}

float OutElastic(float t, float a, float p) {
    // At t = 0 the shift makes the sine term -1, which cancels the added 1. With the default
    // amplitude 1 and period 0.3 the shift is 0.075.
    float s = ElasticShift(a, p);
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * Pi) / p) + 1.0f;
}

float InElastic(float t, float a, float p) {
    float s = ElasticShift(a, p);
    // Time now runs from -1 to 0, so the swing grows from 2^-10 of its size to full size at the
    // end.
    t -= 1.0f;
    return -(a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * Pi) / p));
}

float InOutElastic(float t, float a, float p) {
    // The period covers the whole curve; each half plays half of it.
    p *= 1.5f;
    float s = ElasticShift(a, p);
    // Time now runs from -1 to 1, with the halves joining at 0. Both give 0.5 there, so the curve
    // has no jump.
    t = t * 2.0f - 1.0f;
    if (t < 0.0f)
        return -0.5f * (a * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * 2.0f * Pi / p));
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * Pi / p) * 0.5f + 1.0f;
}

float InOutBy(float t, float (*in)(float)) {
    // The second half is the first one turned around the midpoint. For a square curve, t = 0.25
    // gives 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    return t < 0.5f ? in(t * 2.0f) * 0.5f : 1.0f - in((1.0f - t) * 2.0f) * 0.5f;
}

float InQuad(float t) {
    return t * t;
}
float OutQuad(float t) {
    return t * (2.0f - t);
}
float InOutQuad(float t) {
    return InOutBy(t, InQuad);
}

// Segment k (1-based) of n runs toward the end when odd, back toward the start when even.
// The turning points after the end rise with `damping`: back by 1 - damping * k / n.
float Flash(float t, float count, float damping, float (*shape)(float)) {
    // The count is rounded, and at least one run is played.
    int n = std::max(1, static_cast<int>(std::lround(count)));
    damping = std::clamp(damping, 0.0f, 1.0f);
    float scaled = t * static_cast<float>(n);
    // Rounding up puts a time exactly on a boundary at the end of the earlier run, so t = 1 falls
    // in run n and not past it. With n = 3, t = 0.5 scales to 1.5: run 2, half done, which gives
    // 0.5 without damping.
    int k = std::clamp(static_cast<int>(std::ceil(scaled)), 1, n);
    float u = shape(std::clamp(scaled - static_cast<float>(k - 1), 0.0f, 1.0f));
    // How far a backward run falls from 1. With n = 3 and damping 1, run 2 falls by 1/3, down to
    // 2/3.
    auto depth = [&](int even) {
        return 1.0f - damping * static_cast<float>(even) / static_cast<float>(n);
    };
    if (k == 1) return u;
    if (k % 2 == 0) return 1.0f - depth(k) * u;
    // A forward run starts where the backward run before it stopped, hence k - 1; using k would
    // make the value jump. An even count has no such run at the end, so it finishes at the damping
    // value: 0 without damping, 0.25 for damping 0.25.
    float low = 1.0f - depth(k - 1);
    return low + (1.0f - low) * u;
}

// Exists so that Flash can take a straight run as its shape function.
float Linear(float t) {
    return t;
}
float InOutQuadShape(float t) {
    return InOutQuad(t);
}

// Serves both EaseName and ParseEase. A new Ease value needs an entry here, or it is reported as
// "Unset" and cannot be parsed.
constexpr std::pair<Ease, std::string_view> Names[] = {
    {Ease::Unset, "Unset"},
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::Flash, "Flash"},
    {Ease::InFlash, "InFlash"},
    {Ease::OutFlash, "OutFlash"},
    {Ease::InOutFlash, "InOutFlash"},
};

bool IsFlash(Ease ease) {
    return ease == Ease::Flash || ease == Ease::InFlash || ease == Ease::OutFlash ||
           ease == Ease::InOutFlash;
}

}  // namespace

EaseParams DefaultEaseParams(Ease ease) {
    switch (ease) {
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic:
            return {DefaultElasticAmplitude, DefaultElasticPeriod};
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash:
            return {DefaultFlashCount, 0.0f};
        default:
            // Only the Back curves read this overshoot; the other curves that land here ignore the
            // parameters.
            return {DefaultBackOvershoot, 0.0f};
    }
}

float Evaluate(Ease ease, float t) {
    return Evaluate(ease, t, DefaultEaseParams(ease));
}

float Evaluate(Ease ease, float t, EaseParams params) {
    // The comparison is negated because NaN fails every comparison and so ends up here as well.
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) {
        // Returning exactly 1 matters for curves that only come close: the OutExpo formula gives
        // about 0.999 at t = 1. Flash curves must go on, since an even count ends elsewhere.
        if (!IsFlash(ease)) return 1.0f;
        t = 1.0f;
    }
    // Back reads this as overshoot, Elastic as amplitude and Flash as the number of runs.
    const float s = params.overshoot;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * Pi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.0f);
        case Ease::InOutSine:
            return -0.5f * (std::cos(Pi * t) - 1.0f);
        case Ease::InQuad:
            return InQuad(t);
        case Ease::Unset:
        case Ease::OutQuad:
            return OutQuad(t);
        case Ease::InOutQuad:
            return InOutQuad(t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return InOutBy(t, [](float x) { return x * x * x; });
        case Ease::InQuart:
            return std::pow(t, 4.0f);
        case Ease::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return InOutBy(t, [](float x) { return std::pow(x, 4.0f); });
        case Ease::InQuint:
            return std::pow(t, 5.0f);
        case Ease::OutQuint:
            return 1.0f - std::pow(1.0f - t, 5.0f);
        case Ease::InOutQuint:
            return InOutBy(t, [](float x) { return std::pow(x, 5.0f); });
        case Ease::InExpo:
            return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return InOutBy(t, [](float x) { return std::pow(2.0f, 10.0f * (x - 1.0f)); });
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt((2.0f - t) * t);
        case Ease::InOutCirc:
            return InOutBy(t, [](float x) { return 1.0f - std::sqrt(1.0f - x * x); });
        case Ease::InBack:
            // Dips below 0 first: with the default overshoot, t = 0.5 gives about -0.088.
            return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            // The overshoot is enlarged because each half is drawn at half height. u runs from 0
            // to 2, and the second half is shifted to -1..0 so that it ends at 0.
            float k = s * 1.525f;
            float u = t * 2.0f;
            if (u < 1.0f) return 0.5f * (u * u * ((k + 1.0f) * u - k));
            u -= 2.0f;
            return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
        }
        case Ease::InBounce:
            // Bounce in is bounce out played backwards and upside down.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                            : OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
        case Ease::InElastic:
            // The elastic formulas divide by the period, so zero, negative or NaN values are
            // replaced by the default. Flash gets its period unchanged, because 0 is a valid
            // damping.
            return InElastic(t, s, params.period > 0.0f ? params.period : DefaultElasticPeriod);
        case Ease::OutElastic:
            return OutElastic(t, s, params.period > 0.0f ? params.period : DefaultElasticPeriod);
        case Ease::InOutElastic:
            return InOutElastic(t, s, params.period > 0.0f ? params.period : DefaultElasticPeriod);
        case Ease::Flash:
            return Flash(t, s, params.period, Linear);
        case Ease::InFlash:
            return Flash(t, s, params.period, InQuad);
        case Ease::OutFlash:
            return Flash(t, s, params.period, OutQuad);
        case Ease::InOutFlash:
            return Flash(t, s, params.period, InOutQuadShape);
    }
    // Reached when ease holds a number outside the enum.
    return OutQuad(t);
}

std::string_view EaseName(Ease ease) {
    for (auto& [e, name] : Names)
        if (e == ease) return name;
    return "Unset";
}

std::optional<Ease> ParseEase(std::string_view name) {
    // The match is exact and case-sensitive. "Unset" parses to Ease::Unset, while an unknown name
    // gives nullopt.
    for (auto& [e, n] : Names)
        if (n == name) return e;
    return std::nullopt;
}

}  // namespace engine
