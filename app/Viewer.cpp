/*
 * Provides two stand-alone scenes, a model viewer and the interface demo, by registering builders
 * that run when the scene is loaded. The viewer's builder measures the mesh and hands its centre
 * and size to OrbitCamera, which then places the camera on each late update. The model name is
 * resolved at registration, so an unknown one fails before a scene is registered.
 */
#include "app/Viewer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glm/geometric.hpp>
#include <iostream>

#include "engine/assets/MeshData.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiDemo.h"
#include "game/data/Constants.h"

namespace app {

// The radius is the horizontal distance and the height is added apart: with radius 4, height 1 and
// angle 90 the eye is at target + (4, 1, 0), while angle 0 is on the -z side. The lower clamp of 1
// also keeps the eye off the target, so normalize gets no zero vector.
void OrbitCamera::LateUpdate(float dt) {
    auto& input = engine::Engine::Current().GetInput();
    radius = std::clamp(radius - input.Wheel().y * 0.4f, 1.0f, 40.0f);
    angle += speed * dt;
    float a = glm::radians(angle);
    glm::vec3 eye = target + glm::vec3(std::sin(a) * radius, height, -std::cos(a) * radius);
    auto& t = GetTransform();
    t.SetPosition(eye);
    t.SetRotation(engine::LookRotation(glm::normalize(target - eye)));
}

namespace {

std::string TemplateFor(const std::string& model) {
    int index = -1;
    auto [p, ec] = std::from_chars(model.data(), model.data() + model.size(), index);
    // The number must use up the whole text: "3" is an index, while "0_Rubbish" stops parsing at
    // the underscore and goes on to the name search.
    if (ec == std::errc() && p == model.data() + model.size()) {
        if (index < 0 || index >= game::Constants::MissionCount) return {};
        return std::string(game::Constants::PathMissions[static_cast<std::size_t>(index)]);
    }
    for (auto path : game::Constants::PathMissions)
        if (path.substr(path.rfind('/') + 1) == model) return std::string(path);
    return {};
}

}  // namespace

bool RegisterViewerScene(engine::SceneManager& scenes, const std::string& model) {
    std::string path = TemplateFor(model);
    if (path.empty()) {
        std::cerr << "jetwash: no mission object called '" << model
                  << "' (use 0 to 7 or a name such as 0_Rubbish)\n";
        return false;
    }
    scenes.RegisterScene("Viewer", [path](engine::Scene& scene) {
        auto prefab = engine::Resources::Load<engine::Prefab>(path);
        if (!prefab) return false;
        // The street's own light, so an object looks here as it does in its mission.
        if (auto sun = engine::Resources::Load<engine::Prefab>("Prefab/Scenery/Sun")) sun->Instantiate();

        auto* object = prefab->Instantiate();
        object->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
        object->GetTransform().SetEulerAngles({0.0f, 0.0f, 0.0f});
        if (auto* dirty = object->Child(0)) dirty->SetActive(true);
        if (auto* clean = object->Child(1)) clean->SetActive(false);

        // Frame the model by its own size.
        glm::vec3 lo(1e9f), hi(-1e9f);
        if (auto* dirty = object->Child(0))
            if (auto* mr = dirty->GetComponent<engine::MeshRenderer>(); mr && mr->Mesh())
                for (auto p : mr->Mesh()->positions) {
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
        // The bounds start inverted, so without a mesh or vertices hi.x stays below lo.x, and the
        // centre falls back to the origin and the size to 3.
        glm::vec3 centre = hi.x >= lo.x ? (lo + hi) * 0.5f : glm::vec3(0.0f);
        float size = hi.x >= lo.x ? glm::length(hi - lo) : 3.0f;

        auto* cam = engine::GameObject::Create("Main Camera", &scene);
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->clearColor = {0.62f, 0.82f, 0.98f, 1.0f};
        auto* orbit = cam->AddComponent<OrbitCamera>();
        orbit->target = centre;
        // The size is the box's diagonal: a 2 x 1 x 2 box gives 3, so radius 3.3 and height 1.05.
        orbit->radius = std::max(1.5f, size * 1.1f);
        orbit->height = size * 0.35f;
        return true;
    });
    return true;
}

void RegisterUiDemoScene(engine::SceneManager& scenes) {
    scenes.RegisterScene("UiDemo", [](engine::Scene& scene) {
        auto* cam = engine::GameObject::Create("Main Camera", &scene);
        cam->AddComponent<engine::Camera>()->clearColor = {0.93f, 0.95f, 0.99f, 1.0f};
        return engine::ui::BuildDemoCanvas(scene) != nullptr;
    });
}

}  // namespace app
