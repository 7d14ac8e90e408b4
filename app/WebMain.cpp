// jetwash in the browser: the desktop program's start-up, then one frame each time the
// browser is about to draw. The page (web/shell.js) calls main on the first tap, passes its
// query as the command line, and reads the state below through window.jetwash.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/cli/Options.h"
#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// Content is packed at /assets; /data is the page's IndexedDB folder. The ad-free host
// grants every reward at once; a page that brings its own passes ?host=NAME.
const std::vector<std::string> BrowserDefaults = {"--assets", "/assets", "--data-dir",
                                                  "/data",    "--host",  "free"};

app::Options gOptions;
std::unique_ptr<app::GameRun> gRun;
std::string gReply;  // the last answer handed to the page, alive until the next call

// The page learns that the program stopped (a bad query word, a failed start, a quit).
EM_JS(void, TellPageStopped, (int status), {
    if (Module.onExit) Module.onExit(status);
});

// The page carries the save folder over to IndexedDB (web/shell.js).
EM_JS(void, SyncSaves, (), {
    if (Module.syncSaves) Module.syncSaves();
});

void Frame() {
    if (gRun->Frame()) return;
    emscripten_cancel_main_loop();
    int status = gRun->Status();
    gRun.reset();
    status = app::EndRun(gOptions, status);
    TellPageStopped(status);
}

// Canvas pixels per CSS pixel: the device pixel ratio the platform drew with.
glm::vec2 PixelsPerCssPixel(glm::ivec2 drawable) {
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 ||
        h <= 0)
        return glm::vec2(1.0f);
    return {static_cast<float>(drawable.x / w), static_cast<float>(drawable.y / h)};
}

glm::ivec2 Drawable() {
    auto* platform = engine::Platform::TryCurrent();
    return platform ? platform->DrawableSize() : glm::ivec2(1);
}

const char* Reply(const nlohmann::json& value) {
    gReply = value.is_null() ? std::string() : value.dump();
    return gReply.c_str();
}

}  // namespace

extern "C" {

// {"frames", "time", "fixedSteps", "screen": [w, h] in canvas pixels, "pixelRatio",
// "scene": the active scene's name}.
EMSCRIPTEN_KEEPALIVE const char* jw_page_state() {
    nlohmann::json out = nlohmann::json::object();
    auto* engine = engine::Engine::TryCurrent();
    if (!engine) return Reply(out);
    const auto& time = engine->GetTime();
    glm::ivec2 drawable = Drawable();
    out["frames"] = time.frameCount;
    out["fixedSteps"] = time.fixedStepCount;
    out["time"] = time.time;
    out["screen"] = {drawable.x, drawable.y};
    out["pixelRatio"] = PixelsPerCssPixel(drawable).x;
    auto* scene = engine->Scenes().ActiveScene();
    out["scene"] = scene ? scene->Name() : "";
    return Reply(out);
}

// The first active object whose path ends with `path` (as scripts name them): its screen
// rectangle in CSS pixels from the top left ({"x", "y", "width", "height"}) and its text, if
// it is a label; "" when there is no such object or it is not on the interface.
EMSCRIPTEN_KEEPALIVE const char* jw_page_find(const char* path) {
    if (!engine::Engine::TryCurrent() || !path) return Reply(nullptr);
    auto* go = app::ScriptRunner::FindByPathSuffix(path);
    auto* rt = go ? dynamic_cast<engine::ui::RectTransform*>(&go->GetTransform()) : nullptr;
    if (!rt) return Reply(nullptr);
    glm::ivec2 drawable = Drawable();
    glm::vec2 scale = PixelsPerCssPixel(drawable);
    auto c = rt->GetWorldCorners();  // canvas pixels, origin bottom left
    glm::vec2 lo = glm::min(glm::vec2(c[0]), glm::vec2(c[2]));
    glm::vec2 hi = glm::max(glm::vec2(c[0]), glm::vec2(c[2]));
    nlohmann::json out = {
        {"x", lo.x / scale.x},
        {"y", (static_cast<float>(drawable.y) - hi.y) / scale.y},
        {"width", (hi.x - lo.x) / scale.x},
        {"height", (hi.y - lo.y) / scale.y},
    };
    if (auto* text = go->GetComponent<engine::ui::Text>()) out["text"] = text->GetText();
    return Reply(out);
}

}  // extern "C"

int main(int argc, char** argv) {
    std::vector<std::string> args = BrowserDefaults;
    args.insert(args.end(), argv + 1, argv + argc);
    int status = 0;
    auto options = app::PrepareRun(args, status);
    if (!options) {
        TellPageStopped(status);
        return status;
    }
    // The store commits to the in-memory file system; the page carries every commit over to
    // IndexedDB so it lasts past a reload.
    engine::Prefs::Instance().SetCommitListener(SyncSaves);

    gOptions = *options;
    gRun = std::make_unique<app::GameRun>(gOptions);
    if (!gRun->Ok()) {
        status = gRun->Status();
        gRun.reset();
        status = app::EndRun(gOptions, status);
        TellPageStopped(status);
        return status;
    }
    // Each browser frame (requestAnimationFrame) runs one frame of the loop; main returns and
    // the run lives on in gRun.
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
