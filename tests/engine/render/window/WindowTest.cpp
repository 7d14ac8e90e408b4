/*
 * Draws real frames with Renderer into a hidden GL window and checks the pixels read back.
 * GlWindow is created once, on first use, and shared by all the tests; the fixture skips a test if
 * that failed and otherwise gives it a new Renderer, destroyed while the context is still alive. A
 * test sets up scene objects or a UI source, renders, reads the frame and compares colours at
 * chosen points. Pixel coordinates count from the bottom-left, in frames as in textures, while a
 * saved screenshot starts with its top row.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "tests/common/ScratchDir.h"

namespace engine {
namespace {

// The window, the viewport and the pixel positions written out in the tests share this size, so
// changing it moves what they sample.
constexpr int W = 320;
constexpr int H = 240;

// One hidden window with a GL 3.3 core context for the whole program.
class GlWindow {
  public:
    // The constructor runs on the first call only. A failure is remembered in _why, so later tests
    // skip for the same reason without trying again.
    static GlWindow& Get() {
        static GlWindow window;
        return window;
    }
    bool Ok() const { return _context != nullptr; }
    const std::string& Why() const { return _why; }

  private:
    GlWindow() {
        if (!std::getenv("DISPLAY")) {
            _why = "no X display (CTest runs this under xvfb-run)";
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            _why = std::string("SDL video failed: ") + SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        _window =
            SDL_CreateWindow("render test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!_window) {
            _why = std::string("no window: ") + SDL_GetError();
            return;
        }
        // SDL also makes the new context current on this thread, which is why the renderer needs
        // no further call before using GL.
        _context = SDL_GL_CreateContext(_window);
        if (!_context) _why = std::string("no GL 3.3 core context: ") + SDL_GetError();
    }
    // The context goes before the window it was made for. After an early return in the constructor
    // either may be null, hence the checks.
    ~GlWindow() {
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
    }

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    std::string _why;
};

// A quad in the z = 0 plane facing the camera (normal -Z), uv (0,0) at its bottom-left.
std::shared_ptr<MeshData> Quad(float x0, float y0, float x1, float y1) {
    auto m = std::make_shared<MeshData>();
    m->positions = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Channels are widened to int, so failed checks print numbers rather than characters.
struct Rgb {
    int r, g, b;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip leaves renderer null and keeps gtest from running the test body. TearDown still
        // runs, and resetting a null pointer does nothing.
        if (!GlWindow::Get().Ok()) GTEST_SKIP() << "no GL window: " << GlWindow::Get().Why();
        StartRenderer();
    }
    void TearDown() override { renderer.reset(); }

    // A failed ASSERT here returns from this function only. Tests that call it again wrap it in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a broken renderer.
    void StartRenderer() {
        // Assignment builds the new renderer before dropping an old one, so a restart test resets
        // the pointer first to keep the two from overlapping.
        renderer = std::make_unique<Renderer>();
        ASSERT_TRUE(renderer->Ok());
        renderer->SetViewport(W, H);
    }

    Camera* AddCamera() {
        // The camera sits at z = -4 and sees the quads at z = 0 from their front. The clear
        // colour's blue of 0.6 reads back as 153, and its green of 0.2 as 51.
        auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
        cam->GetTransform().SetPosition({0, 0, -4});
        cam->clearColor = {0.1f, 0.2f, 0.6f, 1.0f};
        auto* sun = GameObject::Create("Sun")->AddComponent<Light>();
        sun->ambient = glm::vec3(0.2f);
        sun->color = glm::vec3(1.0f);  // shines along +Z, straight onto the quads
        return cam;
    }

    // Returns the component so a test can change its material between frames.
    MeshRenderer* AddMesh(std::shared_ptr<MeshData> mesh, Material material) {
        auto* r = GameObject::Create("Mesh")->AddComponent<MeshRenderer>();
        r->SetMesh(std::move(mesh));
        r->SetMaterial(material);
        return r;
    }

    // The screen pixel where a world point lands.
    glm::ivec2 At(Camera* cam, glm::vec3 world) {
        // The cast drops the fraction, giving the pixel that contains the point. Sample well
        // inside a texel, since a point near an edge can land on either side.
        glm::vec3 s = cam->WorldToScreenPoint(world, {W, H});
        return {static_cast<int>(s.x), static_cast<int>(s.y)};
    }

    // JW_RENDER_TEST_SHOTS=<folder> keeps a picture of each checked frame for a look by eye.
    void Keep(const char* name) {
        if (const char* dir = std::getenv("JW_RENDER_TEST_SHOTS"))
            renderer->SaveScreenshot(std::filesystem::path(dir) / (std::string(name) + ".png"));
    }

    Rgb Pixel(const Texture& frame, glm::ivec2 p) {
        auto px = frame.GetPixel8(p.x, p.y);
        return {px[0], px[1], px[2]};
    }

    Engine engine;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(WindowTest, LitTexturedMeshAndDirtMask) {
    Camera* cam = AddCamera();
    // Lit, textured: a 2 x 2 checker, red at texel (0, 0) (the bottom-left).
    auto checker = std::make_shared<Texture>(2, 2, Texture::Rgba8{255, 255, 255, 255});
    checker->SetPixel8(0, 0, {255, 0, 0, 255});
    checker->SetPixel8(1, 1, {255, 0, 0, 255});
    // With linear filtering the four texels would blend and the sampled points would not be pure
    // red or white.
    checker->SetFilter(TextureFilter::Nearest);
    Material standard("standard");
    standard.SetTexture("_MainTex", checker);
    AddMesh(Quad(-2.2f, -1, -0.2f, 1), standard);

    // Dirt on the left half of the mask only.
    auto mask = std::make_shared<Texture>(8, 8, Texture::Rgba8{0, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) mask->SetPixel8(x, y, {0, 255, 0, 255});
    mask->SetFilter(TextureFilter::Nearest);
    Material dirt("dirt");
    dirt.SetColor("_Color", {0.3f, 0.7f, 1.0f, 1.0f});
    dirt.SetColor("_DirtColor", {0.45f, 0.3f, 0.12f, 1.0f});
    dirt.SetTexture("_DirtMask", mask);
    MeshRenderer* dirty = AddMesh(Quad(0.2f, -1, 2.2f, 1), dirt);

    renderer->RenderFrame();
    Keep("scene");
    Texture frame = renderer->ReadPixels();

    // The quad is 2 wide from x = -2.2, so u = (-1.7 + 2.2) / 2 = 0.25, and v = (-0.5 + 1) / 2 =
    // 0.25.
    Rgb red = Pixel(frame, At(cam, {-1.7f, -0.5f, 0}));    // uv (0.25, 0.25)
    Rgb white = Pixel(frame, At(cam, {-0.7f, -0.5f, 0}));  // uv (0.75, 0.25)
    Rgb redTop = Pixel(frame, At(cam, {-0.7f, 0.5f, 0}));  // uv (0.75, 0.75)
    Rgb clear = Pixel(frame, {2, H - 3});
    EXPECT_NEAR(clear.b, 153, 2) << "the clear colour";
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 40);
    EXPECT_GT(white.g, 200) << "lit: ambient alone would give about 51";
    EXPECT_GT(redTop.r, 200);
    EXPECT_LT(redTop.g, 40) << "texel (1, 1) is the top-right one";

    // Here u = (0.7 - 0.2) / 2 = 0.25, mask column 2, which is green. At x = 1.7 it is 0.75,
    // column 6, which is black.
    Rgb dirtySide = Pixel(frame, At(cam, {0.7f, 0, 0}));
    Rgb cleanSide = Pixel(frame, At(cam, {1.7f, 0, 0}));
    EXPECT_GT(dirtySide.r, dirtySide.b) << "brown grime where the mask is green";
    EXPECT_GT(cleanSide.b, cleanSide.r + 100) << "the object's own blue where it is not";

    // Washing the left half through SetPixel + Apply reaches the GPU (a partial upload).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) mask->SetPixel8(x, y, {0, 0, 0, 255});
    mask->Apply();
    // Checked before the next frame, so this is the upload made by Apply itself: only the four
    // changed columns of the 8 x 8 mask.
    EXPECT_EQ(mask->LastUpload(), (TexelRect{0, 0, 4, 8}));
    renderer->RenderFrame();
    Rgb washed = Pixel(renderer->ReadPixels(), At(cam, {0.7f, 0, 0}));
    EXPECT_GT(washed.b, washed.r + 100);

    // The highlight level brightens the dirt.
    mask->Fill({0, 255, 0, 255});
    mask->Apply();
    renderer->RenderFrame();
    Rgb rest = Pixel(renderer->ReadPixels(), At(cam, {1.7f, 0, 0}));
    // Nothing else changes between the two frames, so the brighter sum (60 over three channels)
    // comes from this value.
    dirty->GetMaterial().SetFloat("_Value", 2.0f);
    renderer->RenderFrame();
    Rgb bright = Pixel(renderer->ReadPixels(), At(cam, {1.7f, 0, 0}));
    EXPECT_GT(bright.r + bright.g + bright.b, rest.r + rest.g + rest.b + 60);
}

TEST_F(WindowTest, UiFillAndChineseTextWithBoldRun) {
    AddCamera();
    ASSERT_TRUE(Fonts::Init()) << "fonts-noto-cjk is needed for text";
    TextStyle style;
    style.fontSize = 28;
    style.color = {1, 1, 1, 1};
    TextLabel label("清洗<b>污渍</b>", style);
    const UiRect textRect{160, 180, 150, 50};
    // The source is called again for each frame and holds references to label and textRect. Both
    // must live until the last RenderFrame of the test; TearDown draws nothing.
    renderer->AddUiSource([&](UiDrawList& ui) {
        UiQuad bar;
        bar.rect = {20, 20, 100, 20};
        bar.color = {0, 1, 0, 1};
        bar.fillAmount = 0.5f;
        ui.Add(bar);
        ui.AddLabel(label, textRect);
    });
    renderer->RenderFrame();
    Keep("ui");
    Texture frame = renderer->ReadPixels();

    EXPECT_GT(Pixel(frame, {30, 30}).g, 240);
    // The bar runs from x = 20 to 120, so half of it ends at 70: 68 is filled and 72 shows the
    // clear colour, whose green is about 51.
    EXPECT_GT(Pixel(frame, {68, 30}).g, 240);
    EXPECT_LT(Pixel(frame, {72, 30}).g, 100) << "the fill stops at half";
    EXPECT_LT(Pixel(frame, {110, 30}).g, 100);

    // Ink: near-white pixels in each half of the text (regular and bold).
    glm::vec2 block = label.PreferredSize();
    int left = 0, right = 0;
    for (int y = 180; y < 230; ++y)
        for (int x = 160; x < 310; ++x) {
            Rgb p = Pixel(frame, {x, y});
            // All three channels must be high, which rules out the clear colour: its red and green
            // are far below 200.
            if (p.r > 200 && p.g > 200 && p.b > 200) (x < 160 + block.x / 2 ? left : right)++;
        }
    EXPECT_GT(left, 40);
    EXPECT_GT(right, 40);
    // The count is still one after both a frame and the PreferredSize call, so measuring did not
    // render the label a second time.
    EXPECT_EQ(label.RenderCount(), 1);
    renderer->RenderFrame();
    EXPECT_EQ(label.RenderCount(), 1) << "an unchanged label is not rendered again";
}

TEST_F(WindowTest, GuideMaskDimsAllButTheHole) {
    auto mask = std::make_shared<Material>("guidemask");
    // Captures mask by reference, so each frame uses whichever material the variable holds then.
    // The white quad is added first and lies under the dimming one.
    renderer->AddUiSource([&](UiDrawList& ui) {
        UiQuad white;
        white.rect = {0, 0, W, H};
        ui.Add(white);
        UiQuad dim;
        dim.rect = {0, 0, W, H};
        dim.material = mask;
        dim.canvasScale = 2.0f;  // canvas units are two pixels: the centre (80, 60) is (160, 120)
        ui.Add(dim);
    });
    // In pixels the hole is centred on (160, 120) with half sizes 20 * 2 = 40 and 15 * 2 = 30, so
    // it spans x 120..200 and y 90..150.
    mask->SetVector("_Center", {80, 60, 0, 0});
    mask->SetFloat("_SliderX", 20);
    mask->SetFloat("_SliderY", 15);
    mask->SetFloat("_Softness", 0.5f);
    renderer->RenderFrame();
    Keep("guidemask");
    Texture frame = renderer->ReadPixels();
    EXPECT_GT(Pixel(frame, {160, 120}).r, 250);
    EXPECT_GT(Pixel(frame, {195, 145}).r, 250) << "inside the 40 x 30 pixel half sizes";
    EXPECT_LT(Pixel(frame, {210, 120}).r, 100) << "right of the hole";
    EXPECT_LT(Pixel(frame, {160, 160}).r, 100) << "above the hole";

    // A fresh material, so the _SliderX and _SliderY set on the first one do not carry over; here
    // only _Slider is given.
    auto circle = std::make_shared<Material>("guidemask");
    circle->SetVector("_Center", {80, 60, 0, 0});
    circle->SetFloat("_Slider", 20);  // 40 pixels
    circle->SetFloat("_Softness", 0.5f);
    // The source registered above picks this up on the next frame; there is no need to add it
    // again.
    mask = circle;
    renderer->RenderFrame();
    frame = renderer->ReadPixels();
    // 35 pixels from the centre, inside the radius of 40. The point (195, 145) is sqrt(35 * 35 +
    // 25 * 25), about 43, away and so outside, though the rectangle contained it.
    EXPECT_GT(Pixel(frame, {195, 120}).r, 250);
    EXPECT_LT(Pixel(frame, {195, 145}).r, 100) << "a corner of the rectangle is outside the circle";
}

TEST_F(WindowTest, ParticlesDrawAsCameraFacingQuads) {
    Camera* cam = AddCamera();
    auto* ps = GameObject::Create("Puff")->AddComponent<ParticleSystem>();
    // Leaves Play below as the explicit start. One particle with no speed stays at the emitter,
    // and equal start and end values make its look independent of its age.
    ps->playOnAwake = false;
    ps->burstCount = 1;
    ps->startSpeed = 0;
    ps->startSize = ps->endSize = 1.0f;
    ps->startColor = ps->endColor = {1, 0, 0, 1};
    ps->GetTransform().SetPosition({0, 1.5f, 0});
    ps->Play();
    // No engine frame runs after Play, so the burst has to be visible without an update.
    renderer->RenderFrame();
    Rgb p = Pixel(renderer->ReadPixels(), At(cam, {0, 1.5f, 0}));
    EXPECT_GT(p.r, 200);
    // The background's blue is 153, so a low blue shows that the particle really covers this
    // pixel.
    EXPECT_LT(p.b, 60);
}

TEST_F(WindowTest, EngineFrameRendersAndScreenshotIsTopRowFirst) {
    // Ties the renderer to the engine: the test never calls RenderFrame, and engine.Frame below
    // has to draw the frame and run the overlay once.
    renderer->Install(engine);
    int overlays = 0;
    renderer->AddOverlay([&](Renderer&) { ++overlays; });
    renderer->AddUiSource([](UiDrawList& ui) {
        UiQuad q;
        q.rect = {0, H - 10, 10, 10};  // top-left corner
        q.color = {1, 0, 0, 1};
        ui.Add(q);
    });
    engine.Frame(0.02f);
    EXPECT_EQ(overlays, 1);
    Texture frame = renderer->ReadPixels();
    EXPECT_GT(Pixel(frame, {2, H - 2}).r, 250);
    // The bottom of the same column stays dark, so a frame read upside down would fail both
    // checks.
    EXPECT_LT(Pixel(frame, {2, 2}).r, 10);

    ::testkit::ScratchDir dir("jw-render-window");
    auto file = dir / "shot.png";
    ASSERT_TRUE(renderer->SaveScreenshot(file));
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    // The loaded surface may have another pixel layout. On a little-endian machine ABGR8888 puts
    // the bytes in memory as R, G, B, A, so px[0] is red and px[3] is alpha.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    // Freed before the assert on the converted surface, so a failure there does not leak it.
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, W);
    EXPECT_EQ(s->h, H);
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    EXPECT_GT(px[0], 250) << "the file's first row is the top of the screen";
    EXPECT_EQ(px[3], 255) << "screenshots are opaque";
    SDL_FreeSurface(s);
}

TEST_F(WindowTest, TexturesSurviveARendererRestart) {
    auto tex = std::make_shared<Texture>(4, 4, Texture::Rgba8{0, 255, 0, 255});
    auto fullScreen = [&](UiDrawList& ui) {
        UiQuad q;
        q.rect = {0, 0, W, H};
        q.texture = tex;
        ui.Add(q);
    };
    renderer->AddUiSource(fullScreen);
    renderer->RenderFrame();
    EXPECT_GT(Pixel(renderer->ReadPixels(), {5, 5}).g, 250);
    // A new renderer (as after a context loss) sends the texture again in full.
    renderer.reset();
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    // UI sources belong to a renderer, so the new one starts without any.
    renderer->AddUiSource(fullScreen);
    renderer->RenderFrame();
    EXPECT_GT(Pixel(renderer->ReadPixels(), {5, 5}).g, 250);
    EXPECT_EQ(tex->LastUpload(), (TexelRect{0, 0, 4, 4}));
}

// A picture loaded from a file that nothing writes gives up its decoded copy once the GPU
// has it; a new context gets the same texels from the file's bytes, and so does a read.
TEST_F(WindowTest, ALoadedPictureGivesUpItsPixelsOnceSentAndSendsTheSameAfterARestart) {
    ::testkit::ScratchDir dir("jw-render-window");
    Texture pattern(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pattern.SetPixel8(x, y, {static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(60 * y),
                                     static_cast<std::uint8_t>(200 - 40 * x), 255});
    ASSERT_TRUE(pattern.SavePng(dir / "p.png"));
    auto picture = Texture::LoadFile(dir / "p.png");
    auto written = Texture::LoadFile(dir / "p.png");
    auto kept = Texture::LoadFile(dir / "p.png");  // as the dirt mask: written later
    ASSERT_TRUE(picture && written && kept);
    for (auto* t : {picture.get(), written.get(), kept.get()}) t->SetFilter(TextureFilter::Nearest);
    // From here on the file no longer matches this texture, so its pixels cannot be recovered by
    // decoding again.
    written->SetPixel8(0, 0, {255, 255, 255, 255});
    // Asks for the decoded copy to stay although nothing has been written yet.
    kept->KeepPixels();
    auto draw = [&](UiDrawList& ui) {
        int k = 0;
        for (const auto& t : {picture, written, kept}) {
            UiQuad q;
            // Integer division puts the three columns at x = 0, 106 and 213, each 106 wide. The
            // second holds the written texture, so pixel (111, 5) falls in its texel (0, 0).
            q.rect = {static_cast<float>(k++ * W / 3), 0, static_cast<float>(W / 3), H};
            q.texture = t;
            ui.Add(q);
        }
    };
    renderer->AddUiSource(draw);
    renderer->RenderFrame();
    // The whole frame is kept, and both restarts below must reproduce it byte for byte.
    const std::vector<std::uint8_t> before = renderer->ReadPixels().GetPixels();
    EXPECT_GT(Pixel(renderer->ReadPixels(), {W / 3 + 5, 5}).r, 250) << "the written texel is drawn";
    // True means there is no decoded copy and the next read has to decode the file's bytes. Check
    // it before any GetPixels call, because reading brings the copy back.
    EXPECT_TRUE(picture->DecodePending()) << "on the GPU: the decoded copy is given up";
    EXPECT_FALSE(written->DecodePending());
    EXPECT_FALSE(kept->DecodePending());

    // A new renderer (as after a context loss) sends it again, decoded from the same bytes.
    renderer.reset();
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    renderer->AddUiSource(draw);
    renderer->RenderFrame();
    EXPECT_EQ(renderer->ReadPixels().GetPixels(), before);
    EXPECT_EQ(picture->LastUpload(), (TexelRect{0, 0, 4, 4}));
    EXPECT_TRUE(picture->DecodePending()) << "sent in full again, given up again";

    // Reads after giving them up are the file's texels; the written and kept ones their own.
    EXPECT_EQ(picture->GetPixels(), pattern.GetPixels());
    EXPECT_EQ(kept->GetPixels(), pattern.GetPixels());
    EXPECT_EQ(written->GetPixel8(0, 0), (Texture::Rgba8{255, 255, 255, 255}));
    // Writing one texel leaves the others as the file had them.
    EXPECT_EQ(written->GetPixel8(3, 2), pattern.GetPixel8(3, 2));
    renderer.reset();
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    renderer->AddUiSource(draw);
    renderer->RenderFrame();
    EXPECT_EQ(renderer->ReadPixels().GetPixels(), before);
    EXPECT_FALSE(picture->DecodePending()) << "read on the CPU since: kept from then on";

    // Released by its reader before it was sent: kept for the first upload, then given up.
    auto map = Texture::LoadFile(dir / "p.png");
    ASSERT_TRUE(map);
    // Reading makes the texture keep its pixels; unlike picture above, ReleasePixels then lifts
    // that again.
    EXPECT_EQ(map->GetPixels(), pattern.GetPixels());
    map->ReleasePixels();
    EXPECT_FALSE(map->DecodePending()) << "GL has not got it yet";
    // Asking for the handle uploads the texture without a frame, and with GL holding the texels
    // the earlier release takes effect.
    EXPECT_NE(map->GlHandle(), 0u);
    EXPECT_TRUE(map->DecodePending());
    // Decodes once more after the copy was dropped, so the second release has something to give
    // up.
    EXPECT_EQ(map->GetPixels(), pattern.GetPixels());
    map->ReleasePixels();
    EXPECT_TRUE(map->DecodePending()) << "already on the GPU: given up at once";
}

}  // namespace
}  // namespace engine
