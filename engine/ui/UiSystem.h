#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutTree.h"

namespace engine {
class Engine;
class Renderer;
}  // namespace engine

namespace engine::ui {

// The UI's place in the frame. Installed on an engine it
//   - in the Input phase: fits every root canvas to the screen, lays out what changed, and
//     routes the frame's pointer events through the event system;
//   - in the PreRender phase: fits and lays out again what the frame changed;
//   - with a renderer attached: fills the renderer's UI draw list every frame.
// Without a renderer (headless, tests) layout and events work the same. Install it after
// the platform, whose Input hook fills the pointer queue.
class UiSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    EventSystem& Events() { return _events; }
    void AttachRenderer(Renderer& renderer);
    void DetachRenderer();

    // Fits the canvases to this screen size and runs the whole layout pass.
    static void UpdateCanvases(glm::vec2 screenSize);
    // Fits the canvases and lays them out only if something the layout reads changed since
    // this system's last pass (LayoutDirty, and the layout parts' plain fields); true when
    // it ran the pass. The frame's hooks call it.
    bool LayOutChanges(glm::vec2 screenSize);
    // Passes run since the start; for tests and benchmarks.
    long long LayoutPasses() const { return _passes; }
    // Every enabled graphic of every root canvas, in draw order.
    static void BuildDrawList(UiDrawList& list);

  private:
    // The layout parts of one root canvas.
    struct CanvasLayout {
        Handle<Canvas> canvas;
        LayoutTree tree;
    };

    Engine& _engine;
    EventSystem _events;
    std::vector<CanvasLayout> _layouts;
    std::uint64_t _shapeSeen = 0;
    std::uint64_t _generationSeen = 0;
    long long _passes = 0;
    int _inputHook = 0;
    int _layoutHook = 0;
    Renderer* _renderer = nullptr;
    int _uiSource = 0;
};

}  // namespace engine::ui
