#pragma once

#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
class SyntheticInput;
}  // namespace engine

namespace app {

// One line of a play script (see the README for the commands).
struct ScriptCommand {
    enum class Kind { Wait, Tap, Click, Down, Up, Drag, Stick, Key, Host, Screenshot, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string target;             // object path suffix, key name, or file
    std::vector<std::string> args;  // host: object, method, arg
    glm::vec2 vec{0.0f};            // drag offset, stick direction
    double seconds = 0.0;           // wait, drag duration
    bool down = false;              // key
};

// What a script may ask for: enough for any real run, small enough that a typo such as
// `wait 1e30` fails at once instead of running until killed.
struct ScriptLimits {
    static constexpr double Seconds = 3600.0;          // one wait or drag
    static constexpr double Pixels = 100000.0;         // one drag offset
    static constexpr std::size_t Bytes = 1024 * 1024;  // the whole file
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::string error;  // "script.txt:3: ..." when parsing failed
};

ParsedScript ParseScript(const std::string& text, const std::string& label);
ParsedScript LoadScript(const std::filesystem::path& file);

// Plays a script on the engine's virtual clock: call Step() once before each frame. It
// pushes input through SyntheticInput as SDL would: taps, held and dragged controls are
// fingers on the object's screen centre; the stick is a finger on the joystick knob.
class ScriptRunner {
  public:
    ScriptRunner(std::vector<ScriptCommand> commands, engine::Engine& engine,
                 engine::SyntheticInput& input);
    ~ScriptRunner();

    // Where the stick's finger goes down (the knob) and how far it pushes, in pixels.
    // Defaults find the rest point of the active object named "Knob" (its base's origin) and
    // push 1.5 times the stick's radius.
    std::function<std::optional<glm::vec2>()> knobPosition;
    // Takes a screenshot; nullptr when there is no window (the command then fails).
    std::function<bool(const std::filesystem::path&)> screenshot;

    // Runs due commands for the coming frame of `dt` seconds. False once the script failed
    // (Error() says why); Done() once every command ran.
    bool Step(float dt);
    // Done once every line ran, the last wait elapsed and a frame has seen the last input
    // (a host message or key on the final line is delivered before the run ends).
    bool Done() const { return _done; }
    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

    // The first active object whose path ends with `suffix` ("Buttons/AgreeButton" matches
    // ".../Panel/Buttons/AgreeButton", at a "/" boundary), searched in scene order.
    static engine::GameObject* FindByPathSuffix(const std::string& suffix);
    // The screen centre of a UI object (its rect), or of a 3D object through the camera.
    static std::optional<glm::vec2> ScreenCentre(engine::GameObject& go);

  private:
    bool Run(const ScriptCommand& c);
    bool Fail(const ScriptCommand& c, const std::string& why);
    int FingerFor(const std::string& target);

    std::vector<ScriptCommand> _commands;
    engine::Engine& _engine;
    engine::SyntheticInput& _input;
    std::size_t _next = 0;
    double _waitUntil = -1.0;
    bool _done = false;
    std::string _error;
    // Work that spans frames: a tap's lift, a drag's moves, a stick push.
    struct Pending {
        int finger;
        glm::vec2 from, to;
        double start, end;
        bool lift;
        bool lastMoveSent = false;  // the lift follows a frame after the final move
    };
    std::vector<Pending> _pending;
    std::map<std::string, int> _heldFingers;
    int _nextFinger = 0;
    std::optional<int> _stickFinger;
};

}  // namespace app
