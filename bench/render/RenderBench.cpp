#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "bench/common/HiddenGl.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiDrawList.h"

namespace {

using namespace engine;

// A hidden 1280 x 720 window with a GL 3.3 core context and a renderer, made on first use.
using Gl = bench::HiddenGl<1280, 720>;

// A 32 x 32 stamp at a moving spot of a 512 x 512 mask, as a spray hit paints it.
void Stamp(Texture& mask, int i) {
    int ox = (i * 37) % (512 - 32), oy = (i * 91) % (512 - 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            mask.SetPixel8(ox + x, oy + y, {0, std::uint8_t(i & 255), 0, 255});
}

void MaskUpload(benchmark::State& state, bool whole) {
    Gl& gl = Gl::Get();
    if (!gl.Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    Texture mask(512, 512, {0, 255, 0, 255});
    mask.GlHandle();  // the first, full upload is not what is measured
    int i = 0;
    for (auto _ : state) {
        Stamp(mask, i++);
        if (whole) mask.MarkChanged({0, 0, 512, 512});
        mask.Apply();
        glFinish();  // the copy has really happened
    }
    state.counters["texels/upload"] = benchmark::Counter(
        static_cast<double>(mask.TexelsSent() - 512 * 512) / static_cast<double>(i));
}

void BM_MaskUploadChangedRect(benchmark::State& state) {
    MaskUpload(state, false);
}
void BM_MaskUploadWhole(benchmark::State& state) {
    MaskUpload(state, true);
}
BENCHMARK(BM_MaskUploadChangedRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskUploadWhole)->Unit(benchmark::kMicrosecond);

// What painting costs where there is no GL at all (the headless runner).
void BM_MaskStampHeadless(benchmark::State& state) {
    Texture mask(512, 512, {0, 255, 0, 255});
    int i = 0;
    for (auto _ : state) {
        Stamp(mask, i++);
        mask.Apply();
    }
}
BENCHMARK(BM_MaskStampHeadless)->Unit(benchmark::kMicrosecond);

TextStyle LabelStyle() {
    TextStyle s;
    s.fontSize = 40;
    s.wrapWidth = 600;
    return s;
}

void BM_LabelCached(benchmark::State& state) {
    if (!Fonts::Init()) return state.SkipWithError("fonts-noto-cjk missing");
    TextLabel label("清洗进度 <b>42%</b>，继续加油！", LabelStyle());
    UiDrawList list;
    for (auto _ : state) {
        list.Clear();
        list.AddLabel(label, {100, 100, 600, 80});
        benchmark::DoNotOptimize(list.Quads().data());
    }
    state.counters["renders"] = static_cast<double>(label.RenderCount());
}

void BM_LabelRerender(benchmark::State& state) {
    if (!Fonts::Init()) return state.SkipWithError("fonts-noto-cjk missing");
    TextLabel label("", LabelStyle());
    UiDrawList list;
    const std::string texts[] = {"清洗进度 <b>42%</b>，继续加油！",
                                 "清洗进度 <b>41%</b>，继续加油！"};
    int i = 0;
    for (auto _ : state) {
        label.SetText(texts[i++ & 1]);
        list.Clear();
        list.AddLabel(label, {100, 100, 600, 80});
        benchmark::DoNotOptimize(list.Quads().data());
    }
    state.counters["renders"] = static_cast<double>(label.RenderCount());
}
BENCHMARK(BM_LabelCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelRerender)->Unit(benchmark::kMicrosecond);

// A menu-like frame: 200 quads, nine-sliced panels and plain icons from two textures.
void BM_UiDraw200Quads(benchmark::State& state) {
    Gl& gl = Gl::Get();
    if (!gl.Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    auto panel = std::make_shared<Texture>(64, 64, Texture::Rgba8{255, 255, 255, 255});
    auto icons = std::make_shared<Texture>(256, 256, Texture::Rgba8{255, 200, 0, 255});
    Sprite panelSprite = *Sprite::FromTexture(panel);
    panelSprite.border = {16, 16, 16, 16};
    Sprite iconSprite = *Sprite::FromTexture(icons);
    iconSprite.rect = {0, 0, 64, 64};
    UiDrawList list;
    for (int i = 0; i < 200; ++i) {
        UiRect r{static_cast<float>((i % 20) * 62), static_cast<float>((i / 20) * 70), 60, 60};
        if (i % 4 == 0)
            list.AddSprite(panelSprite, r);
        else
            list.AddSprite(iconSprite, r, glm::vec4(1.0f), (i % 7) / 6.0f);
    }
    long long calls = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        long long before = gl.renderer->DrawCalls();
        gl.renderer->RenderUi(list);
        calls = gl.renderer->DrawCalls() - before;
        glFinish();
    }
    state.counters["drawCalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_UiDraw200Quads)->Unit(benchmark::kMicrosecond);

}  // namespace
