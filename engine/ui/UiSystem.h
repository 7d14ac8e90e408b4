#pragma once

#include "engine/render/UiDrawList.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Engine;
class Renderer;
}  // namespace engine

namespace engine::ui {

// The UI's place in the frame. Installed on an engine it
//   - in the Input phase: fits every root canvas to the screen, lays out, and routes the
//     frame's pointer events through the event system;
//   - in the PreRender phase: lays out again (after the frame's changes);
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

    // Fits the canvases to this screen size and runs the layout pass.
    static void UpdateCanvases(glm::vec2 screenSize);
    // Every enabled graphic of every root canvas, in draw order.
    static void BuildDrawList(UiDrawList& list);

  private:
    Engine& _engine;
    EventSystem _events;
    int _inputHook = 0;
    int _layoutHook = 0;
    Renderer* _renderer = nullptr;
    int _uiSource = 0;
};

}  // namespace engine::ui
