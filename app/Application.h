#pragma once

#include "app/cli/Options.h"

namespace app {

// Sets up every backend the options ask for, starts the game and runs the loop until the
// player quits, the time or frame budget runs out, or the script ends. Returns the exit
// status: 0, or 1 when something could not start or a script failed.
int RunGame(const Options& options);

}  // namespace app
