// jetwash: parses the command line, picks the backends and runs the loop.
#include <string>
#include <vector>

#include "app/Application.h"

int main(int argc, char** argv) {
    int status = 0;
    auto options = app::PrepareRun(std::vector<std::string>(argv + 1, argv + argc), status);
    if (!options) return status;
    return app::EndRun(*options, app::RunGame(*options));
}
