// jetwash: parses the command line, picks the backends and runs the loop.
#include "app/cli/Options.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Headless frames are one fixed step long, so every frame runs exactly one FixedUpdate.
constexpr float HeadlessFrame = engine::Time::DefaultFixedDeltaTime;

int RunHeadless(engine::Engine& engine, const app::Options& options) {
    long long frames = 0;
    while (!engine.QuitRequested()) {
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && engine.GetTime().time + 1e-5 >= *options.seconds) break;
        engine.Frame(HeadlessFrame);
        ++frames;
    }
    engine::Log::Info("stopped after " + std::to_string(frames) + " frames, " +
                      std::to_string(engine.GetTime().time) + " s of game time");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::ParseOptions(args);
    if (!parsed.options) {
        std::cerr << "jetwash: " << parsed.error << "\n" << app::Usage();
        return 2;
    }
    const app::Options& options = *parsed.options;
    if (options.help) {
        std::cout << app::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << app::VersionText() << "\n";
        return 0;
    }

    if (!options.tracePath.empty() && !engine::Trace::Open(options.tracePath)) {
        std::cerr << "jetwash: cannot write the trace to " << options.tracePath << "\n";
        return 2;
    }

    engine::Engine engine;
    int status = RunHeadless(engine, options);
    engine::Trace::Close();
    return status;
}
