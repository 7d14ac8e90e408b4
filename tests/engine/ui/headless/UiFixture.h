#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

// An engine with the UI installed on a 1920 x 1080 screen (canvas scale 1, so canvas
// units are pixels unless a test changes the screen).
class UiTest : public ::testing::Test {
  public:
    UiTest() { engine.GetInput().SetScreenSize({1920.0f, 1080.0f}); }

    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }

    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
        auto* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        auto* canvas = go->AddComponent<Canvas>();
        canvas->sortOrder = sortOrder;
        canvas->UpdateScreen(engine.GetInput().ScreenSize());
        return go;
    }

    // A child rect: anchors, pivot, anchored position, size delta.
    static RectTransform* MakeRect(GameObject* parent, const std::string& name, glm::vec2 anchorMin,
                                   glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 anchored,
                                   glm::vec2 sizeDelta) {
        auto* go = GameObject::Create(name);
        auto* rt = go->AddComponent<RectTransform>();
        if (parent) go->SetParent(parent, false);
        rt->SetAnchors(anchorMin, anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(anchored);
        return rt;
    }
    // A centred box of `size` at `center` (screen pixels on a scale-1 canvas).
    static RectTransform* MakeBox(GameObject* parent, const std::string& name, glm::vec2 center,
                                  glm::vec2 size) {
        return MakeRect(parent, name, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, center, size);
    }

    // A box centred in its parent, moved by `offset`.
    static RectTransform* MakeCentred(GameObject* parent, const std::string& name, glm::vec2 size,
                                      glm::vec2 offset = {0.0f, 0.0f}) {
        return MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size);
    }

    void Down(glm::vec2 p, int id = 0, int button = 0) {
        Push(PointerEvent::Type::Down, p, id, button);
    }
    void MoveTo(glm::vec2 p, int id = 0) { Push(PointerEvent::Type::Move, p, id, 0); }
    void Up(glm::vec2 p, int id = 0, int button = 0) {
        Push(PointerEvent::Type::Up, p, id, button);
    }
    void Push(PointerEvent::Type type, glm::vec2 p, int id, int button) {
        PointerEvent e;
        e.type = type;
        e.pointerId = id;
        e.position = p;
        e.button = button;
        engine.GetInput().PushPointer(e);
    }
    void Step(float dt = 1.0f / 60.0f) { engine.Frame(dt); }
    // Down, a frame, up, a frame.
    void Tap(glm::vec2 p, int id = 0) {
        Down(p, id);
        Step();
        Up(p, id);
        Step();
    }

    Engine engine;
    UiSystem ui{engine};
};

}  // namespace uitest
