#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class SceneManager;
}

namespace app {

// Circles the camera round a point, looking at it; dragging with any button turns it
// faster either way, the wheel moves it in and out.
class OrbitCamera : public engine::Component {
  public:
    glm::vec3 target{0.0f};
    float radius = 4.0f;
    float height = 1.0f;  // above the target
    float speed = 25.0f;  // degrees per second
    float angle = 0.0f;

  protected:
    void LateUpdate(float dt) override;
};

// `jetwash --view MODEL`: one mission object, dirty, with its mask, against the sky, the
// camera circling it. MODEL is a template name ("0_Rubbish") or a mission index ("0").
// Registers the scene "Viewer"; false (with a line on stderr) for an unknown model.
bool RegisterViewerScene(engine::SceneManager& scenes, const std::string& model);

// `jetwash --ui-demo`: the interface kit's demo canvas in an empty scene.
void RegisterUiDemoScene(engine::SceneManager& scenes);

}  // namespace app
