/*
 * Holds the part of the platform layer that both backends share, plus the backend that runs
 * without a window system. Installing a platform hooks its event pump into the engine's input
 * phase; each frame the hook passes on the safe insets, pumps events and turns a false result into
 * a quit request. Living platforms form a chain through _previous, with s_current at its head, and
 * the clipboard functions go through that head. A quit request is latched in the platform, so it
 * also counts when it comes before Install.
 */
#include "engine/platform/Platform.h"

#include <charconv>
#include <csignal>
#include <glm/common.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace engine {

namespace {

Platform* s_current = nullptr;

std::string& MemoryClipboard() {
    static std::string text;
    return text;
}

// Five characters are enough for the largest side, 16384, and keep the number well inside an int.
// Requiring the parse to end at the last character turns away text such as "720p".
std::optional<int> ParseSide(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > 16384) return std::nullopt;
    return value;
}

// Set by SIGINT or SIGTERM while a headless platform lives.
volatile std::sig_atomic_t s_interrupted = 0;

// Does nothing but set the flag, since little else is allowed inside a signal handler; PumpEvents
// reads it on the next frame.
extern "C" void OnInterrupt(int) {
    s_interrupted = 1;
}

// No window system: a fixed screen and a clipboard that lives as long as the platform.
// Ctrl-C or a polite kill ends the run at the next frame, the way closing a window does, so
// a long headless run (a soak, a bot) still closes its trace and saves and exits checked.
class HeadlessPlatform final : public Platform {
  public:
    explicit HeadlessPlatform(glm::ivec2 size) : _size(glm::max(size, glm::ivec2(1))) {
        // Cleared before the handlers go in, so a signal that ended an earlier headless run does
        // not end this one at once.
        s_interrupted = 0;
        _oldInt = std::signal(SIGINT, OnInterrupt);
        _oldTerm = std::signal(SIGTERM, OnInterrupt);
    }
    ~HeadlessPlatform() override {
        // SIG_ERR means the handler was never replaced, so there is nothing to put back.
        if (_oldInt != SIG_ERR) std::signal(SIGINT, _oldInt);
        if (_oldTerm != SIG_ERR) std::signal(SIGTERM, _oldTerm);
    }
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    bool IsHeadless() const override { return true; }
    bool PumpEvents(Input& input) override {
        input.SetScreenSize(glm::vec2(_size));
        return !QuitPending() && !s_interrupted;
    }
    glm::ivec2 DrawableSize() const override { return _size; }
    std::string ClipboardText() const override { return _clipboard; }
    bool SetClipboardText(const std::string& text) override {
        _clipboard = text;
        return true;
    }

  private:
    glm::ivec2 _size;
    std::string _clipboard;
    using Handler = void (*)(int);
    Handler _oldInt = SIG_ERR, _oldTerm = SIG_ERR;
};

}  // namespace

std::optional<glm::ivec2> ParseWindowSize(std::string_view text) {
    auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto w = ParseSide(text.substr(0, x));
    // "1x2x3" splits at the first x, and the rest, "2x3", then fails in ParseSide.
    auto h = ParseSide(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return glm::ivec2(*w, *h);
}

std::unique_ptr<Platform> Platform::CreateHeadless(glm::ivec2 screenSize) {
    return std::make_unique<HeadlessPlatform>(screenSize);
}

Platform* Platform::TryCurrent() {
    return s_current;
}

Platform::Platform() : _previous(s_current) {
    s_current = this;
}

Platform::~Platform() {
    Uninstall();
    if (s_current == this) s_current = _previous;
}

void Platform::Install(Engine& engine) {
    // Drops the hook of an earlier Install first, so one platform never pumps twice a frame.
    Uninstall();
    _engine = &engine;
    engine.GetInput().SetScreenSize(glm::vec2(DrawableSize()));
    engine.GetInput().SetSafeInsets(_safeInsets);
    _hook = engine.AddHook(FramePhase::Input, [this](float) {
        _engine->GetInput().SetSafeInsets(_safeInsets);
        if (!PumpEvents(_engine->GetInput())) _engine->RequestQuit();
    });
    if (_quitPending) engine.RequestQuit();
}

void Platform::Uninstall() {
    // A hook id of 0 stands for none, which makes repeated calls harmless.
    if (_engine && _hook) _engine->RemoveHook(_hook);
    _engine = nullptr;
    _hook = 0;
}

void Platform::SetResizeListener(ResizeListener listener) {
    _onResize = std::move(listener);
    if (_onResize) {
        glm::ivec2 size = DrawableSize();
        _onResize(size.x, size.y);
    }
}

void Platform::RequestQuit() {
    NotifyQuit();
}

void Platform::NotifyResize(glm::ivec2 drawable) {
    if (_onResize) _onResize(drawable.x, drawable.y);
}

void Platform::NotifyQuit() {
    _quitPending = true;
    if (_engine) _engine->RequestQuit();
}

namespace Clipboard {

std::string GetText() {
    if (auto* p = Platform::TryCurrent()) return p->ClipboardText();
    return MemoryClipboard();
}

void SetText(const std::string& text) {
    if (auto* p = Platform::TryCurrent()) {
        p->SetClipboardText(text);
        return;
    }
    MemoryClipboard() = text;
}

}  // namespace Clipboard

}  // namespace engine
