#pragma once

namespace engine {

// The loop's clock. Nothing reads the wall clock: the loop advances it by exact steps,
// so tests and the headless runner are repeatable.
struct Time {
    static constexpr float DefaultFixedDeltaTime = 0.02f;

    double time = 0.0;            // game seconds since start
    float deltaTime = 0.0f;       // duration of the current frame
    float fixedDeltaTime = DefaultFixedDeltaTime;
    double fixedAccumulator = 0.0;
    long long frameCount = 0;
    long long fixedStepCount = 0;
};

}  // namespace engine
