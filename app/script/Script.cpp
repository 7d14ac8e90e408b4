/*
 * Turns a text script into timed input for a running engine. LoadScript reads and bounds the file,
 * then ParseScript checks it line by line, so a script with a bad line yields an error and no
 * commands. ScriptRunner::Step is called before each frame: it first advances the moves and lifts
 * that earlier steps left in _pending, then hands due commands to Run until one has to wait for a
 * later frame. Run finds the target on screen, sends the press, and queues whatever must happen
 * afterwards. The first failure is kept in _error and stops the script for good.
 */
#include "app/script/Script.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <glm/geometric.hpp>
#include <sstream>

#include "engine/core/CharConv.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/host/Host.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/ui/RectTransform.h"

namespace app {

namespace {

// Finger numbers count up from 0, so -1 cannot collide with one.
constexpr int MousePointer = -1;

// Splits on any whitespace, which also drops the carriage return that std::getline leaves on lines
// ending in CR LF.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be consumed: "1.5s" fails because parsing ends before the "s".
bool Number(const std::string& s, double& out) {
    auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A number within [lo, hi]; also keeps pixel offsets well inside float range.
bool Within(const std::string& s, double lo, double hi, double& out) {
    return Number(s, out) && out >= lo && out <= hi;
}

// Matched only at the very start of the text. Left in place, it would stick to the first word and
// make that command unknown.
constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

ParsedScript ParseScript(const std::string& text, const std::string& label) {
    ParsedScript out;
    std::istringstream in(text.rfind(ByteOrderMark, 0) == 0 ? text.substr(3) : text);
    std::string raw;
    int lineNo = 0;
    // Discards the commands parsed so far, so a mistake on the last line keeps the whole script
    // from running.
    auto fail = [&](const std::string& why) {
        out.commands.clear();
        out.error = label + ":" + std::to_string(lineNo) + ": " + why;
        return out;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // The cut comes before the split into words, so a "#" starts a comment anywhere, even
        // inside a host argument.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        auto w = Words(raw);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        // Counts arguments without the command word: drag needs 4, so w holds 5. It stands first
        // in each condition, which is what makes the w[1] and later lookups after it valid.
        auto need = [&](std::size_t n) { return w.size() == n + 1; };
        if (cmd == "wait") {
            if (!need(1) || !Within(w[1], 0.0, ScriptLimits::Seconds, c.seconds))
                return fail("wait takes a number of seconds from 0 to " +
                            std::to_string(int(ScriptLimits::Seconds)));
            c.kind = ScriptCommand::Kind::Wait;
        } else if (cmd == "tap" || cmd == "down" || cmd == "up" || cmd == "click") {
            // Names cannot hold spaces, since a second word fails this count.
            if (!need(1)) return fail(cmd + " takes one object name");
            c.kind = cmd == "tap"     ? ScriptCommand::Kind::Tap
                     : cmd == "click" ? ScriptCommand::Kind::Click
                     : cmd == "down"  ? ScriptCommand::Kind::Down
                                      : ScriptCommand::Kind::Up;
            c.target = w[1];
        } else if (cmd == "drag") {
            double dx, dy, s;
            const double px = ScriptLimits::Pixels;
            if (!need(4) || !Within(w[2], -px, px, dx) || !Within(w[3], -px, px, dy) ||
                !Within(w[4], 0.0, ScriptLimits::Seconds, s))
                return fail("drag takes an object, dx and dy (pixels, at most " +
                            std::to_string(int(px)) + " either way) and seconds from 0 to " +
                            std::to_string(int(ScriptLimits::Seconds)));
            c.kind = ScriptCommand::Kind::Drag;
            c.target = w[1];
            c.vec = {float(dx), float(dy)};
            c.seconds = s;
        } else if (cmd == "stick") {
            double x, y;
            if (!need(2) || !Within(w[1], -1.0, 1.0, x) || !Within(w[2], -1.0, 1.0, y))
                return fail("stick takes x and y, each from -1 to 1");
            c.kind = ScriptCommand::Kind::Stick;
            c.vec = {float(x), float(y)};
        } else if (cmd == "key") {
            if (!need(2) || (w[2] != "down" && w[2] != "up"))
                return fail("key takes a key name and down or up");
            c.kind = ScriptCommand::Kind::Key;
            c.target = w[1];
            c.down = w[2] == "down";
        } else if (cmd == "host") {
            if (w.size() < 3)
                return fail("host takes an object, a method and an optional argument");
            c.kind = ScriptCommand::Kind::Host;
            // Words from the fourth on are rejoined with single spaces, so "a   b" arrives as "a
            // b". With no argument this stays empty, and args still gets the three entries that
            // Run indexes.
            std::string arg;
            for (std::size_t i = 3; i < w.size(); ++i) arg += (i > 3 ? " " : "") + w[i];
            c.args = {w[1], w[2], arg};
        } else if (cmd == "screenshot") {
            if (!need(1)) return fail("screenshot takes a file name");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.target = w[1];
        } else if (cmd == "quit") {
            if (!need(0)) return fail("quit takes nothing");
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

ParsedScript LoadScript(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto st = fs::status(file, ec);
    if (ec || !fs::exists(st)) return {{}, "cannot read the script " + file.string()};
    // A pipe is fine (`--script <(...)`); a folder or a device is not a script.
    if (!fs::is_regular_file(st) && !fs::is_fifo(st))
        return {{}, "the script " + file.string() + " is not a file"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{}, "cannot read the script " + file.string()};
    // One byte more than the limit: a pipe has no size to ask for beforehand, so filling 1048577
    // bytes is the proof that the input is too large. Exactly 1048576 bytes still passes.
    std::string text(ScriptLimits::Bytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short read is the normal case; gcount tells how much of the buffer is script, and the zero
    // padding after it is cut off.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > ScriptLimits::Bytes)
        return {{},
                "the script " + file.string() + " is larger than " +
                    std::to_string(ScriptLimits::Bytes / 1024) + " KiB"};
    return ParseScript(text, file.filename().string());
}

// The engine and the input are held by reference and must outlive the runner. The knob lookup set
// here is a default that the caller may replace.
ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, engine::Engine& engine,
                           engine::SyntheticInput& input)
    : _commands(std::move(commands)), _engine(engine), _input(input) {
    // The knob's rest point: it rests at its base's origin, wherever a finger holds it now.
    knobPosition = []() -> std::optional<glm::vec2> {
        auto* knob = FindByPathSuffix("Knob");
        if (!knob) return std::nullopt;
        auto* base = knob->Parent();
        return glm::vec2((base ? base : knob)->GetTransform().Position());
    };
}

ScriptRunner::~ScriptRunner() = default;

// Searches depth first, testing a parent before its children, and returns the first hit. For
// "Buttons/AgreeButton" an object must be named AgreeButton and its parent Buttons.
engine::GameObject* ScriptRunner::FindByPathSuffix(const std::string& suffix) {
    // Without this, an empty suffix would have no parts to compare and would match the first
    // active object.
    if (suffix.empty()) return nullptr;
    std::vector<std::string> parts;
    std::stringstream ss(suffix);
    for (std::string p; std::getline(ss, p, '/');) parts.push_back(p);
    auto matches = [&](engine::GameObject& go) {
        // Walk the path backwards, one name per "/" part of the suffix.
        engine::GameObject* at = &go;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            // Running out of parents before running out of parts means the suffix is longer than
            // the object's path.
            if (!at || at->Name() != *it) return false;
            at = at->Parent();
        }
        return true;
    };
    std::function<engine::GameObject*(engine::GameObject&)> search =
        [&](engine::GameObject& go) -> engine::GameObject* {
        // Returning here skips the whole subtree, so nothing below an inactive or dying object is
        // found.
        if (!go.ActiveInHierarchy() || go.IsDestroying()) return nullptr;
        if (matches(go)) return &go;
        for (std::size_t i = 0; i < go.ChildCount(); ++i)
            if (auto* hit = search(*go.Child(i))) return hit;
        return nullptr;
    };
    if (!engine::Engine::TryCurrent()) return nullptr;
    for (auto* scene : engine::Engine::Current().Scenes().LoadedScenes())
        for (auto& root : scene->Roots())
            if (auto* hit = search(*root)) return hit;
    return nullptr;
}

std::optional<glm::vec2> ScriptRunner::ScreenCentre(engine::GameObject& go) {
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(&go.GetTransform());
    if (!rt) return std::nullopt;
    auto c = rt->GetWorldCorners();
    // Corners 0 and 2 are diagonal, so their mean is the centre: (100, 50) and (300, 150) give
    // (200, 100).
    glm::vec3 mid = (c[0] + c[2]) * 0.5f;
    return glm::vec2(mid);
}

// Gives the finger already holding this key, or a fresh number. It does not record the finger;
// Down does that once the press has succeeded.
int ScriptRunner::FingerFor(const std::string& target) {
    auto it = _heldFingers.find(target);
    if (it != _heldFingers.end()) return it->second;
    return _nextFinger++;
}

// Returns false so that callers can fail and leave in one statement. Setting _error is what makes
// every later Step return at once.
bool ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) {
    _error = "script line " + std::to_string(c.line) + ": " + why;
    engine::Log::Error(_error);
    return false;
}

// Pending work goes before new commands, so a press queued in this call is not moved or lifted
// until the next one, and a frame sees the finger down.
bool ScriptRunner::Step(float dt) {
    if (Failed()) return false;
    const double now = _engine.GetTime().time;
    // Work still pending at the start counts as activity, so the step that sends the last lift
    // does not also report the script as done.
    bool acted = !_pending.empty();

    // Moves and lifts in progress.
    for (auto it = _pending.begin(); it != _pending.end();) {
        auto& p = *it;
        // Taps have end equal to start and must be caught here, before the division below. The
        // small tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
        // slightly less than 1.
        if (p.end <= p.start || now + 1e-6 >= p.end) {
            const bool moves = p.from != p.to && !p.lastMoveSent;
            if (moves) _input.PointerMove(p.finger, p.to);
            if (p.lift && moves) {
                // Lift a frame after the last move so the move is seen as part of the drag.
                p.lastMoveSent = true;
                ++it;
                continue;
            }
            if (p.lift) _input.PointerUp(p.finger, p.to);
            it = _pending.erase(it);
            continue;
        }
        // Aims at where the finger should be when the coming frame ends. For a 1 s drag started at
        // 0 with dt 0.25, the step at 0.25 gives f = 0.5. The cap stops a frame that reaches past
        // the end from overshooting.
        float f = static_cast<float>((now + dt - p.start) / (p.end - p.start));
        _input.PointerMove(p.finger, p.from + (p.to - p.from) * std::min(f, 1.0f));
        ++it;
    }

    // Runs as many lines as are due in one frame; a wait, an unfinished lift or a screenshot ends
    // the step early.
    for (;;) {
        if (_waitUntil >= 0.0) {
            if (now + 1e-6 < _waitUntil) return true;
            _waitUntil = -1.0;
        }
        if (_next >= _commands.size()) break;
        // A tap or drag finishes before the next line starts.
        for (auto& p : _pending)
            if (p.lift) return true;
        const bool shot = _commands[_next].kind == ScriptCommand::Kind::Screenshot;
        if (!Run(_commands[_next])) return false;
        ++_next;
        acted = true;
        // A screenshot shows this frame: the lines after it wait for the next one.
        if (shot) return true;
    }
    // Done needs a step in which nothing happened. A lone tap presses in the first step, lifts in
    // the second and is done in the third.
    _done = !acted && _pending.empty();
    return true;
}

bool ScriptRunner::Run(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    const double now = _engine.GetTime().time;
    // Fills out with the target's centre, or records the failure and returns false, so callers
    // just pass the false on.
    auto centreOf = [&](std::optional<glm::vec2>& out) {
        auto* go = FindByPathSuffix(c.target);
        if (!go) return Fail(c, "nothing on screen is called '" + c.target + "'");
        out = ScreenCentre(*go);
        if (!out) return Fail(c, "'" + c.target + "' is not an interface element");
        if (!std::isfinite(out->x) || !std::isfinite(out->y))
            return Fail(c, "'" + c.target + "' has no finite position on screen");
        return true;
    };
    switch (c.kind) {
        case K::Wait:
            // Step checks this right after Run returns, so "wait 0" lets the next line run in the
            // same frame.
            _waitUntil = now + c.seconds;
            return true;
        case K::Tap: {
            std::optional<glm::vec2> at;
            if (!centreOf(at)) return false;
            // The prefix keeps a tap from reusing the finger that a "down" on the same target is
            // holding.
            int finger = FingerFor("tap:" + c.target);
            if (!_input.PointerDown(finger, *at)) return Fail(c, "cannot put a finger down");
            // Equal start and end times make the next Step lift the finger.
            _pending.push_back({finger, *at, *at, now, now, true});
            return true;
        }
        case K::Click: {
            // The mouse: moves there first, as a real pointer would, then left button.
            std::optional<glm::vec2> at;
            if (!centreOf(at)) return false;
            _input.PointerMove(MousePointer, *at);
            if (!_input.PointerDown(MousePointer, *at, 0))
                return Fail(c, "cannot press the mouse button");
            _pending.push_back({MousePointer, *at, *at, now, now, true});
            return true;
        }
        case K::Down: {
            if (_heldFingers.count(c.target)) return Fail(c, "'" + c.target + "' is already held");
            std::optional<glm::vec2> at;
            if (!centreOf(at)) return false;
            int finger = FingerFor(c.target);
            if (!_input.PointerDown(finger, *at)) return Fail(c, "cannot put a finger down");
            _heldFingers[c.target] = finger;
            return true;
        }
        case K::Up: {
            // Held fingers are keyed by the text of the target, so "up" must spell it as "down"
            // did. The object is not looked up again, so a control that has since been hidden can
            // still be released.
            auto it = _heldFingers.find(c.target);
            if (it == _heldFingers.end()) return Fail(c, "'" + c.target + "' is not held");
            _input.PointerUp(it->second);
            _heldFingers.erase(it);
            return true;
        }
        case K::Drag: {
            std::optional<glm::vec2> at;
            if (!centreOf(at)) return false;
            int finger = FingerFor("drag:" + c.target);
            if (!_input.PointerDown(finger, *at)) return Fail(c, "cannot put a finger down");
            _pending.push_back(
                {finger, *at, *at + c.vec, now, now + std::max(c.seconds, 1e-3), true});
            return true;
        }
        case K::Stick: {
            // A zero direction lets go of the stick, and does nothing if it is not held. It also
            // keeps a zero vector away from normalize below.
            if (c.vec == glm::vec2(0.0f)) {
                if (_stickFinger) _input.PointerUp(*_stickFinger);
                _stickFinger.reset();
                return true;
            }
            auto knob = knobPosition ? knobPosition() : std::nullopt;
            if (!knob || !std::isfinite(knob->x) || !std::isfinite(knob->y))
                return Fail(c, "there is no joystick on screen");
            // Scales with screen height: at 720 pixels the radius is 60 and the push 90. Only the
            // direction of the vector counts, so "stick 0.5 0" pushes as far as "stick 1 0".
            float radius = _engine.GetInput().ScreenSize().y / 1080.0f * 90.0f;
            glm::vec2 to = *knob + glm::normalize(c.vec) * radius * 1.5f;
            if (!_stickFinger) {
                _stickFinger = _nextFinger++;
                if (!_input.PointerDown(*_stickFinger, *knob))
                    return Fail(c, "cannot put a finger down");
                // The push is spread over 0.05 s. With lift false the finger stays down
                // afterwards, and the following lines need not wait for it.
                _pending.push_back({*_stickFinger, *knob, to, now, now + 0.05, false});
            } else {
                _input.PointerMove(*_stickFinger, to);
            }
            return true;
        }
        case K::Key:
            if (!_input.Key(c.target, c.down))
                return Fail(c, "no key is called '" + c.target + "'");
            return true;
        case K::Host:
            if (!engine::Host::SendToScene(c.args[0], c.args[1], c.args[2]))
                return Fail(c, "the host message was refused");
            return true;
        case K::Screenshot:
            if (!screenshot) return Fail(c, "screenshots need a window (leave out --headless)");
            if (!screenshot(c.target)) return Fail(c, "could not write " + c.target);
            return true;
        case K::Quit:
            _engine.RequestQuit();
            return true;
    }
    return true;
}

}  // namespace app
