// Before and after, drawn for real: a quad whose left half is dirty, washed to the win,
// pictured from the player's view at the start and at the win.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/data/WinPictures.h"
#include "game/gameplay/MissionPictures.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace game::test {
namespace {

// Window, viewport and input screen share this size, and the expected picture height follows from
// its ratio of 360 to 640.
constexpr int WindowW = 640, WindowH = 360;

// One hidden window with a GL 3.3 core context for the whole program.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The window is made on the first call and then shared by the later tests. If any step of the
    // constructor fails, context stays null, which SetUp takes as the sign to skip.
    static GlWindow& Get() {
        static GlWindow gl;
        return gl;
    }

  private:
    GlWindow() {
        if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        // SDL reads these attributes when the window and context are created, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("pictures", 0, 0, WindowW, WindowH,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
    }
};

class PicturesTest : public GameplayTest {
  protected:
    std::unique_ptr<engine::Renderer> renderer;

    void SetUp() override {
        GameplayTest::SetUp();
        // A skip leaves SetUp here, yet googletest still calls TearDown, so renderer may be null
        // there.
        if (!GlWindow::Get().context)
            GTEST_SKIP() << "no X display with GL 3.3 (CTest runs this under Xvfb)";
        renderer = std::make_unique<engine::Renderer>();
        ASSERT_TRUE(renderer->Ok());
        renderer->SetViewport(WindowW, WindowH);
        engine.GetInput().SetScreenSize({WindowW, WindowH});
        ASSERT_TRUE(engine::Prefs::Instance().Open(root / "data"));

        // Left half (u < 0.5) dirty, right half clean; drawn with the game's dirt shader.
        WriteQuadMission("Rubbish", QuadCentre, 64, 64, {0, 0, 0, 255});
        // The green channel marks the dirt: columns 0 to 31 get 255 and columns 32 to 63 keep 0,
        // which puts the edge at u = 0.5.
        engine::Texture mask(64, 64, {0, 0, 0, 255});
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) mask.SetPixel8(x, y, {0, 255, 0, 255});
        ASSERT_TRUE(mask.SavePng(root / "Textures/RubbishMask.png"));
        Write("Materials/Dirt.material.json", R"({"shader": "dirt",
            "colors": {"_Color": [0.9, 0.9, 0.95, 1], "_DirtColor": [0.42, 0.33, 0.2, 0.93]},
            "floats": {"_DirtScale": 3.0, "_Value": 1.0}})");
        // The prefab is read back, pointed at the dirt material and written again, so this has to
        // follow WriteQuadMission. The fixed indices rely on the order of children and components
        // in that prefab.
        auto text =
            nlohmann::json::parse(std::ifstream(root / "Prefab/CleanPrefab/0_Rubbish.prefab.json"));
        text["children"][0]["components"][2]["Material"] = "Materials/Dirt";
        Write("Prefab/CleanPrefab/0_Rubbish.prefab.json", text.dump());
        // The first root gains the component under test, and its first child's component list is
        // replaced by a camera. The field of view of 60 must agree with the one QuadU computes
        // with.
        editScene = [](nlohmann::json& scene) {
            scene["roots"][0]["components"].push_back({{"type", "MissionPictures"}});
            scene["roots"][0]["children"][0]["components"] = {
                {{"type", "Camera"}, {"fieldOfView", 60}, {"clearColor", {0.62, 0.82, 0.98, 1}}}};
        };
    }

    void TearDown() override {
        // The renderer goes while the engine and the GL context still exist.
        renderer.reset();
        engine::Prefs::Instance().Close();
        // Last() outlives a test, and the headless test expects it to hold no mission, so it is
        // put back to its defaults.
        WinPictures::Last() = WinPictures{};
        GameplayTest::TearDown();
    }

    MissionPictures* Pictures() { return player->GetComponent<MissionPictures>(); }

    // Where the ray through a picture pixel meets the quad's plane (z = 2), from the eye at
    // the player's start looking along +Z: the quad's u there, or -1 off the quad. Pixels
    // within `edge` of the quad's rim or its middle count as neither (filtering).
    float QuadU(int px, int py, int w, int h, float edgeU) {
        // Half of the 60 degree field of view in radians, whose tangent is about 0.577: the half
        // height of the view at distance 1.
        const float tanV = std::tan(0.5f * 60.0f * 0.017453292f);
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        // The 0.5 aims at the pixel's centre. With w = 4, pixel 0 gives 2 * 0.5 / 4 - 1 = -0.75
        // before scaling. The vertical term is not negated, so row 0 counts as the bottom of the
        // view.
        const float ex = (2.0f * (px + 0.5f) / w - 1.0f) * tanV * aspect;
        const float ey = (2.0f * (py + 0.5f) / h - 1.0f) * tanV;
        const float dist = QuadCentre.z - PlayerStart.z;
        const float x = ex * dist, y = PlayerStart.y + ey * dist - QuadCentre.y;
        // The quad is 2 units wide and high around its centre, so x = -1 gives u = 0, x = 0 gives
        // 0.5 and x = 1 gives 1.
        const float u = (x + 1.0f) / 2.0f, v = (y + 1.0f) / 2.0f;
        auto near = [edgeU](float a, float b) { return std::abs(a - b) < edgeU; };
        // This test comes before the one for off the quad, so pixels just outside the rim are left
        // out as well. It returns -2 to keep them distinct from -1, which still counts as
        // background.
        if (near(u, 0) || near(u, 1) || near(v, 0) || near(v, 1) || near(u, 0.5f)) return -2.0f;
        if (u < 0 || u > 1 || v < 0 || v > 1) return -1.0f;
        return u;
    }
};

// Gives the largest difference among the three colour channels and ignores alpha: (10, 200, 30)
// against (12, 190, 30) gives 10. The pixel must lie inside both pictures, so callers compare the
// sizes first.
int Diff(const engine::Texture& a, const engine::Texture& b, int x, int y) {
    auto p = a.GetPixel8(x, y), q = b.GetPixel8(x, y);
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(p[c]) - int(q[c])));
    return d;
}

TEST_F(PicturesTest, BeforeAndAfterDifferWhereTheDirtWasAndMatchElsewhere) {
    Mission();
    // The trace is opened after Mission() and still has to hold the "before" event, so that
    // picture must be taken during the steps that follow.
    auto trace = OpenTrace();
    Steps(2);
    auto* pics = Pictures();
    ASSERT_TRUE(pics && pics->Before()) << "the start's picture is taken";
    EXPECT_FALSE(pics->After());
    // Hits at x = 4, 12, 20, 28 and y = 4 to 60 in steps of 8 make 32 washes spread over the dirty
    // half.
    for (int px = 4; px < 32; px += 8)
        for (int py = 4; py < 64; py += 8) HitTexel(px, py);
    // This hit lands in the clean half, whose texels start at x = 32.
    HitTexel(60, 60);
    ASSERT_TRUE(pc->Won());
    Steps(1);
    ASSERT_TRUE(pics->After()) << "the win's picture is taken";
    const auto& before = *pics->Before();
    const auto& after = *pics->After();
    ASSERT_EQ(before.Width(), MissionPictures::Width);
    ASSERT_EQ(before.Width(), after.Width());
    ASSERT_EQ(before.Height(), after.Height());
    EXPECT_EQ(before.Height(), MissionPictures::Width * WindowH / WindowW);

    int dirtPixels = 0, dirtChanged = 0, elsewhere = 0, elsewhereChanged = 0;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            const float u = QuadU(x, y, before.Width(), before.Height(), 0.03f);
            // Skipped pixels go into neither count, since filtering may blend dirt, clean quad and
            // background there.
            if (u == -2.0f) continue;
            const int d = Diff(before, after, x, y);
            // Off the quad u is -1, so street and sky fall into the other branch together with the
            // clean half.
            if (u >= 0.0f && u < 0.5f) {
                ++dirtPixels;
                dirtChanged += d > 12;
            } else {
                ++elsewhere;
                // A difference of 1 is allowed as rounding, while a dirt pixel has to change by
                // more than 12 to count.
                elsewhereChanged += d > 1;
            }
        }
    ASSERT_GT(dirtPixels, 1000) << "the dirty half fills a good part of the picture";
    // With 2000 dirt pixels, more than 1900 must have changed.
    EXPECT_GT(dirtChanged, dirtPixels * 95 / 100) << "where the dirt was, the pictures differ";
    EXPECT_EQ(elsewhereChanged, 0) << "the clean half, the street and the sky are the same";

    // Kept in the data folder for the player, and handed to the win panel.
    const auto folder = root / "data" / "Pictures";
    const auto beforeFile = MissionPictures::BeforeFile(folder, 0);
    const auto afterFile = MissionPictures::AfterFile(folder, 0);
    auto saved = engine::Texture::LoadFile(afterFile);
    ASSERT_TRUE(saved && engine::Texture::LoadFile(beforeFile));
    EXPECT_EQ(saved->GetPixels(), after.GetPixels());
    EXPECT_EQ(WinPictures::Last().mission, 0);
    EXPECT_EQ(WinPictures::Last().after, pics->After());
    auto events = TraceEvents(trace, "picture");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["which"], "before");
    EXPECT_EQ(events[0]["path"], beforeFile.string());
    EXPECT_EQ(events[1]["which"], "after");
    EXPECT_EQ(events[1]["path"], afterFile.string());
}

TEST_F(PicturesTest, TheGunInHandStaysOutOfThePicture) {
    Mission();
    // A mesh hung where the gun hangs, in the lower right of the view.
    auto* gun = engine::GameObject::Create("FakeGun");
    // The mesh is hung before the first step, so that it is already in place when the picture is
    // taken.
    gun->SetParent(player->FindChild("Main Camera/GunPos"), false);
    gun->GetTransform().SetLocalPosition({0.25f, -0.15f, 0.6f});
    gun->GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});
    gun->AddComponent<engine::MeshRenderer>()->SetMesh(
        engine::Resources::Load<engine::MeshData>("Meshes/Quad"));
    Steps(2);
    auto* pics = Pictures();
    ASSERT_TRUE(pics && pics->Before());
    auto* eye = player->FindChild("Main Camera")->GetComponent<engine::Camera>();
    const int w = pics->Before()->Width(), h = pics->Before()->Height();
    auto withGun = renderer->RenderPicture(*eye, w, h);
    // The last argument leaves out the camera's own object and what hangs below it, which includes
    // GunPos and the mesh.
    auto withoutGun = renderer->RenderPicture(*eye, w, h, eye->GetGameObject());
    // Without this check the next one would prove little: if the mesh were out of view, both
    // renders would be equal anyway.
    EXPECT_NE(withGun.GetPixels(), withoutGun.GetPixels()) << "the mesh is in view";
    EXPECT_EQ(pics->Before()->GetPixels(), withoutGun.GetPixels());
}

TEST_F(PicturesTest, NothingIsTakenWhereNothingIsDrawn) {
    // The renderer is dropped before the mission starts, so neither the start nor the win finds
    // one. The mission must still be winnable. SetUp has made a renderer first, so this test too
    // is skipped without a display.
    renderer.reset();  // a headless run
    Mission();
    Steps(2);
    for (int px = 4; px < 32; px += 8)
        for (int py = 4; py < 64; py += 8) HitTexel(px, py);
    HitTexel(60, 60);
    ASSERT_TRUE(pc->Won());
    Steps(2);
    EXPECT_FALSE(Pictures()->Before());
    EXPECT_EQ(WinPictures::Last().mission, -1);
    // The data folder was opened in SetUp, so the check is for the Pictures folder inside it.
    EXPECT_FALSE(std::filesystem::exists(root / "data" / "Pictures"));
}

}  // namespace
}  // namespace game::test
