// jetwash: parses the command line, picks the backends and runs the loop.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/cli/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/Font.h"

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
    if (auto bad = app::CheckFolders(options); !bad.empty()) {
        std::cerr << "jetwash: " << bad << "\n";
        return 2;
    }

    if (!options.tracePath.empty() && !engine::Trace::Open(options.tracePath)) {
        std::cerr << "jetwash: cannot write the trace to " << options.tracePath << "\n";
        return 2;
    }

    int status = app::RunGame(options);
    engine::Fonts::Shutdown();  // after every label is gone
    engine::Log::FlushRepeats();
    if (!engine::Trace::Close()) {
        std::cerr << "jetwash: the trace " << options.tracePath.string() << " is incomplete\n";
        if (status == 0) status = 1;
    }
    return status;
}
