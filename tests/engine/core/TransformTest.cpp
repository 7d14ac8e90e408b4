/*
 * Checks rotation maths, the placement of transforms in a parent and child tree, and the delivery
 * of named messages to components. The maths cases are pure functions compared with hand-worked
 * vectors, while the rest create objects under a fixture's Engine. Transforms are edited through
 * local or world setters and read back in the other space, which shows that both agree. Messages
 * are queued by SendMessage and handed out by the next Frame, so a test must run a frame before it
 * looks for them.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// The tolerance is absolute and applies to each component separately.
void ExpectVec(glm::vec3 got, glm::vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

struct TurnCase {
    const char* what;
    glm::vec3 euler;
    glm::vec3 forward;  // where +Z ends up
};

// The handedness the game's numbers are written for: yaw right, pitch down.
TEST(MathTest, EulerTurnsFollowTheWorldConventions) {
    // Angles are pitch, yaw, roll in degrees. In the last row pitch 30 tips forward to (0, -0.5,
    // 0.866) and yaw 90 then swings the z part onto +X. Yawing first would give (1, 0, 0), as
    // pitch leaves the X axis alone.
    const TurnCase cases[] = {
        {"no turn", {0, 0, 0}, {0, 0, 1}},
        {"yaw 90 turns right", {0, 90, 0}, {1, 0, 0}},
        {"yaw -90 turns left", {0, -90, 0}, {-1, 0, 0}},
        {"pitch 90 looks down", {90, 0, 0}, {0, -1, 0}},
        {"pitch -45 looks up", {-45, 0, 0}, {0, 0.70710678f, 0.70710678f}},
        {"roll keeps forward", {0, 0, 37}, {0, 0, 1}},
        {"pitch then yaw", {30, 90, 0}, {0.8660254f, -0.5f, 0}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, which would otherwise point at the same line of ExpectVec
        // for every case.
        SCOPED_TRACE(c.what);
        ExpectVec(QuatFromEuler(c.euler) * Forward, c.forward);
    }
}

TEST(MathTest, EulerReadsBackInZeroTo360) {
    const glm::vec3 cases[] = {{10, 20, 30}, {-30, -90, 0}, {0, 359.5f, 0}, {80, 200, 5}, {0, 720, 0}};
    for (auto e : cases) {
        glm::vec3 back = EulerFromQuat(QuatFromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper end is excluded, so a full turn has to read back as 0 and not 360.
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever representation came back.
        ExpectVec(QuatFromEuler(back) * Forward, QuatFromEuler(e) * Forward);
        // Forward alone would miss a difference in roll; forward and up together fix the whole
        // rotation.
        ExpectVec(QuatFromEuler(back) * Up, QuatFromEuler(e) * Up);
        // Pitch is compared only between -90 and 90, because beyond that the same rotation can be
        // written with other angles. An input of -30 is expected back as 330.
        if (e.x > -90 && e.x < 90) {
            EXPECT_NEAR(back.x, WrapDegrees(e.x), 1e-2f);
        }
    }
    EXPECT_FLOAT_EQ(WrapDegrees(-30.0f), 330.0f);
    EXPECT_FLOAT_EQ(WrapDegrees(360.0f), 0.0f);
    EXPECT_FLOAT_EQ(WrapDegrees(725.0f), 5.0f);
}

TEST(MathTest, AngleAxisAndLookRotationAgree) {
    ExpectVec(AngleAxis(90.0f, Up) * Forward, Right);
    // The axis has length 2 and must still give a plain 90 degree turn, so callers need not
    // normalize it.
    ExpectVec(AngleAxis(90.0f, {2, 0, 0}) * Forward, -Up);
    glm::vec3 dir = glm::normalize(glm::vec3(1, -1, 2));
    ExpectVec(LookRotation(dir) * Forward, dir);
    // A direction leaves the roll open; an up vector with positive y shows that the result is not
    // upside down.
    EXPECT_GT((LookRotation(dir) * Up).y, 0.0f);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(TransformTest, WorldPlacementComposesThroughParents) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C");
    child->SetParent(parent, false);
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by
    // the parent to (12, 0, 0). The parent was edited after the child was attached, so the child
    // has to follow later changes.
    ExpectVec(child->GetTransform().Position(), {12, 0, 0});
    ExpectVec(child->GetTransform().Forward(), {1, 0, 0});
    ExpectVec(child->GetTransform().LossyScale(), {2, 2, 2});
    ExpectVec(parent->GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});

    // Setting a world position solves for the local one: less the parent's position it is (0, 4,
    // 0), the yaw leaves y alone, and dividing by the scale of 2 gives (0, 2, 0).
    child->GetTransform().SetPosition({10, 4, 0});
    ExpectVec(child->GetTransform().LocalPosition(), {0, 2, 0});
}

TEST_F(TransformTest, ReparentingKeepsOrResetsWorldPlacement) {
    auto* a = GameObject::Create("A");
    a->GetTransform().SetLocalPosition({5, 0, 0});
    auto* keep = GameObject::Create("Keep");
    keep->GetTransform().SetLocalPosition({1, 2, 3});
    auto* reset = GameObject::Create("Reset");
    reset->GetTransform().SetLocalPosition({1, 2, 3});

    // With true the world position stays and the local one is recomputed, 1 - 5 = -4 in x. With
    // false the local one stays and the object moves to 5 + 1 = 6.
    keep->SetParent(a, true);
    reset->SetParent(a, false);
    ExpectVec(keep->GetTransform().Position(), {1, 2, 3});
    ExpectVec(keep->GetTransform().LocalPosition(), {-4, 2, 3});
    ExpectVec(reset->GetTransform().LocalPosition(), {1, 2, 3});
    ExpectVec(reset->GetTransform().Position(), {6, 2, 3});
}

TEST_F(TransformTest, FindByPathAndRefuseCycles) {
    auto* panel = GameObject::Create("Panel");
    auto* buttons = GameObject::Create("Buttons");
    auto* b1 = GameObject::Create("Button1");
    buttons->SetParent(panel);
    b1->SetParent(buttons);
    // The path starts below the transform that is asked, so the panel's own name is not part of
    // it.
    EXPECT_EQ(panel->GetTransform().Find("Buttons/Button1"), &b1->GetTransform());
    EXPECT_EQ(panel->GetTransform().Find("Buttons/Nope"), nullptr);
    EXPECT_EQ(panel->GetTransform().Find(""), &panel->GetTransform()) << "empty path names itself";
    // An empty segment in the middle matches no child; doubled slashes are not merged.
    EXPECT_EQ(panel->GetTransform().Find("Buttons//Button1"), nullptr);

    panel->SetParent(b1);  // would make a loop: refused, nothing moves
    EXPECT_EQ(panel->GetTransform().Parent(), nullptr);
    EXPECT_EQ(b1->GetTransform().Parent(), &buttons->GetTransform());
}

TEST_F(TransformTest, VersionChangesWithEveryLocalEdit) {
    auto& t = GameObject::Create("A")->GetTransform();
    // Only a difference is checked, so the number serves to detect a change, not to count edits.
    unsigned v = t.Version();
    t.SetLocalPosition({1, 0, 0});
    EXPECT_NE(t.Version(), v);
    v = t.Version();
    t.SetLocalScale({2, 1, 1});
    EXPECT_NE(t.Version(), v);
}

// Host messages: delivered next frame to the active object of that name; unknown
// objects and methods are dropped, not fatal.
class Listener : public Component {
public:
    std::vector<std::string> got;
protected:
    void Awake() override {
        // The handler captures this, so it may be called only while the component exists.
        RegisterMessage("AdSuccessCallBack", [this](const std::string& arg) { got.push_back(arg); });
    }
};

TEST_F(TransformTest, MessagesArriveNextFrameAndUnknownOnesAreDropped) {
    auto* obj = GameObject::Create("AndroidObj");
    auto* l = obj->AddComponent<Listener>();
    engine.SendMessage("AndroidObj", "AdSuccessCallBack", "1");
    engine.SendMessage("Nobody", "AdSuccessCallBack", "2");
    engine.SendMessage("AndroidObj", "NoSuchMethod", "3");
    EXPECT_TRUE(l->got.empty()) << "not before the next frame";
    engine.Frame(0.02f);
    EXPECT_EQ(l->got, (std::vector<std::string>{"1"}));
    // Messages that found no object or no method leave the queue as well; they are not kept for a
    // later frame.
    EXPECT_EQ(engine.QueuedMessages(), 0u);

    obj->SetActive(false);
    engine.SendMessage("AndroidObj", "AdSuccessCallBack", "4");
    engine.Frame(0.02f);
    EXPECT_EQ(l->got.size(), 1u) << "an inactive object does not receive";
}

TEST_F(TransformTest, AFailingMessageIsLoggedAndTheOthersStillArrive) {
    auto* obj = GameObject::Create("AndroidObj");
    auto* l = obj->AddComponent<Listener>();
    l->RegisterMessage("Broken", [](const std::string&) { throw std::bad_function_call(); });
    std::vector<std::string> errors;
    int id = Log::AddListener([&errors](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    // Sent ahead of the good message, so the second arrives only if delivery goes on after a
    // handler has thrown.
    engine.SendMessage("AndroidObj", "Broken", "1");
    engine.SendMessage("AndroidObj", "AdSuccessCallBack", "2");
    EXPECT_NO_THROW(engine.Frame(0.02f));
    Log::RemoveListener(id);
    EXPECT_EQ(l->got, (std::vector<std::string>{"2"}));
    ASSERT_EQ(errors.size(), 1u);
    // The log entry names both the object and the method, which is what identifies the failed
    // handler.
    EXPECT_NE(errors[0].find("'AndroidObj'.Broken failed"), std::string::npos) << errors[0];
}

}  // namespace
