/*
 * Checks how a camera maps world points to pixels and back, and how the main camera and main light
 * are picked. The fixture gives each test its own engine and one camera, which starts at the
 * origin looking along +Z. Expected pixels come from simple trigonometry on a 60 degree vertical
 * field, and results go through ExpectNear or a plain tolerance. The projection tests run first on
 * the untouched camera, then with a limited aspect, then with a moved and turned object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override { camera = GameObject::Create("Main Camera")->AddComponent<Camera>(); }

    // Built with the fixture, before SetUp runs, so an engine already exists when the first
    // GameObject is created.
    Engine engine;
    Camera* camera = nullptr;
    const glm::vec2 screen{1280, 720};
};

// The default tolerance is a hundredth of a pixel for x and y, and a hundredth of a world unit for
// depth. Direction checks pass a tighter one.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, KnownPointsProjectWhereExpected) {
    float half = std::tan(glm::radians(30.0f));  // 60 degree vertical field
    float aspect = screen.x / screen.y;
    struct Row {
        const char* what;
        glm::vec3 world;
        glm::vec3 screen;  // x, y pixels from the bottom-left; depth
    } rows[] = {
        {"ahead", {0, 0, 10}, {640, 360, 10}},
        {"top edge", {0, 10 * half, 10}, {640, 720, 10}},
        {"bottom edge", {0, -10 * half, 10}, {640, 0, 10}},
        {"right edge", {10 * half * aspect, 0, 10}, {1280, 360, 10}},
        {"left half", {-5 * half * aspect, 0, 10}, {320, 360, 10}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // At depth 10 the view reaches 10 * tan(30) = 5.77 units up, which must land on row 720.
        // Depth is measured along the view axis, so the edge points also report 10 although they
        // lie farther away.
        ExpectNear(camera->WorldToScreenPoint(r.world, screen), r.screen);
    }
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}, screen).z, 0.0f) << "behind the camera";
}

TEST_F(CameraTest, ANarrowScreenKeepsTheHorizontalViewOfTheMinimumAspect) {
    camera->minAspect = 16.0f / 9.0f;
    float half = std::tan(glm::radians(30.0f));
    // At 16:9 the right edge of the view is half * 16/9 across at depth 1.
    const float edgeX = 10 * half * 16.0f / 9.0f;
    struct Row {
        const char* what;
        glm::vec2 screen;
    } rows[] = {
        {"16:9", {1280, 720}}, {"4:3", {960, 720}}, {"9:16", {720, 1280}}, {"9:19.5", {540, 1170}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The same world point must stay on the right edge for every shape. At 9:16 this needs a
        // taller field: tan = 0.577 * (16/9) / (9/16) = 1.82, about 123 degrees in all.
        ExpectNear(camera->WorldToScreenPoint({edgeX, 0, 10}, r.screen),
                   {r.screen.x, r.screen.y / 2, 10});
    }
    EXPECT_FLOAT_EQ(camera->VerticalFieldOfView(21.0f / 9.0f), 60.0f) << "wider screens see more";
    EXPECT_FLOAT_EQ(camera->VerticalFieldOfView(16.0f / 9.0f), 60.0f);
    // Without a cap, an aspect of 0.01 would ask for about 179 degrees.
    EXPECT_LE(camera->VerticalFieldOfView(0.01f), 170.0f) << "never a half turn";
    // Zero turns the widening off, so a tall screen gets the plain 60 degrees again.
    camera->minAspect = 0.0f;
    EXPECT_FLOAT_EQ(camera->VerticalFieldOfView(9.0f / 16.0f), 60.0f);
}

TEST_F(CameraTest, FollowsItsObjectsPlacement) {
    // Turned right by 90 degrees (left-handed: +Z turns to +X), moved up.
    camera->GetTransform().SetPosition({0, 2, 0});
    camera->GetTransform().SetEulerAngles({0, 90, 0});
    ExpectNear(camera->WorldToScreenPoint({7, 2, 0}, screen), {640, 360, 7});
    // What lies toward -Z is now on the camera's left... no: +Z is to its left.
    EXPECT_LT(camera->WorldToScreenPoint({7, 2, 1}, screen).x, 640.0f);
    // Pitch down 30 degrees: a point below the horizon comes to the centre.
    camera->GetTransform().SetEulerAngles({30, 0, 0});
    // Only the angles were replaced, so the camera is still at height 2. The point lies 5.77 below
    // that, at y = -3.77.
    glm::vec3 below{0, 2 - 10 * std::tan(glm::radians(30.0f)), 10};
    glm::vec3 p = camera->WorldToScreenPoint(below, screen);
    EXPECT_NEAR(p.x, 640.0f, 0.05f);
    EXPECT_NEAR(p.y, 360.0f, 0.05f);
}

TEST_F(CameraTest, ScreenRaysAndPointsInvertProjection) {
    camera->GetTransform().SetPosition({1, 2, 3});
    camera->GetTransform().SetEulerAngles({10, 40, 0});
    for (glm::vec2 s :
         {glm::vec2(640, 360), glm::vec2(0, 0), glm::vec2(1280, 720), glm::vec2(100, 600)}) {
        ScreenRay ray = camera->ScreenPointToRay(s, screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The distance 20 is arbitrary: any point on the ray must project back to the pixel it
        // came from.
        glm::vec3 back = camera->WorldToScreenPoint(ray.At(20.0f), screen);
        EXPECT_NEAR(back.x, s.x, 0.05f);
        EXPECT_NEAR(back.y, s.y, 0.05f);
        glm::vec3 world = camera->ScreenToWorldPoint({s, 12.0f}, screen);
        ExpectNear(camera->WorldToScreenPoint(world, screen), {s, 12.0f});
    }
    ScreenRay centre = camera->ScreenPointToRay({640, 360}, screen);
    ExpectNear(centre.direction, camera->GetTransform().Forward(), 1e-4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
    EXPECT_EQ(Camera::Main(), camera);
    auto* second = GameObject::Create("Second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera);
    // Disabling the component and deactivating its object must both take a camera out of the
    // choice.
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), second);
    second->GetGameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, LightShinesAlongItsForward) {
    EXPECT_EQ(Light::Main(), nullptr);
    auto* light = GameObject::Create("Sun")->AddComponent<Light>();
    light->GetTransform().SetEulerAngles({90, 0, 0});  // pitched fully down
    ExpectNear(light->Direction(), {0, -1, 0}, 1e-5f);
    EXPECT_EQ(Light::Main(), light);
}

}  // namespace
}  // namespace engine
