#pragma once

namespace engine {
class Scene;
class GameObject;
}  // namespace engine

namespace engine::ui {

// A sandbox canvas that shows every widget: Chinese captions on buttons sized to their
// text, a horizontally scrolling row, a slider and a filled bar. Returns the canvas
// object ("DemoCanvas").
GameObject* BuildDemoCanvas(Scene& scene);

}  // namespace engine::ui
