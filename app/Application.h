#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/Options.h"

namespace engine {
class Engine;
}

namespace app {

// Sets up every backend the options ask for, starts the game and runs the loop until the
// player quits, the time or frame budget runs out, or the script ends. Returns the exit
// status: 0, or 1 when something could not start or a script failed.
int RunGame(const Options& options);

// The command line checked and acted on before a run: --help and --version print and give
// nullopt with status 0, a bad word gives nullopt with status 2 (and the usage), and the
// trace is opened. Otherwise the options to run with.
std::optional<Options> PrepareRun(const std::vector<std::string>& args, int& status);
// After the run: closes the fonts, the log's repeats and the trace; the status to exit
// with (1 instead of 0 when the trace could not be finished).
int EndRun(const Options& options, int status);

// A run that the caller drives one frame at a time (the browser's loop); RunGame is this
// in a loop.
class GameRun {
  public:
    // Every start-up step; Ok() is false when one failed (Status() says how).
    explicit GameRun(const Options& options);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    bool Ok() const;
    // One frame of the loop; false once the run is over (quit, budget spent, script done).
    bool Frame();
    // 0, or 1 (something could not start, a script failed), 2 (a bad model to view).
    int Status() const;

    // For tests that drive a run from outside (Ok() must be true): the engine; frames of
    // one fixed step in a window too, as scripted runs have; a screenshot of the next
    // frame drawn (a no-op headless).
    engine::Engine& GetEngine();
    void UseVirtualClock();
    void Screenshot(const std::filesystem::path& file);
    // False: frames are run but not drawn until drawing is on again.
    void SetDrawing(bool on);
    // True once a frame has been presented: the start-up's frames (scene loads, components
    // still to start) are run but neither drawn nor presented.
    bool FirstFrameShown() const;

    struct State;

  private:
    std::unique_ptr<State> _s;
};

}  // namespace app
