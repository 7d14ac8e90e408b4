// Texture uploads (a stamp's changed rectangle against the whole mask, the upload alone),
// cached against re-rendered labels, and a UI frame of 200 quads. The GL cases need an X
// display: xvfb-run -a -s "-screen 0 1280x720x24" <build>/bench/render/bench_render
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/common/HiddenGl.h"
#include "bench/common/Ratios.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiDrawList.h"

namespace {

using namespace engine;

// A hidden 1280 x 720 window with a GL 3.3 core context and a renderer, made on first use.
using Gl = bench::HiddenGl<1280, 720>;

// A 32 x 32 stamp's writes at a moving spot of a side x side mask, as a spray hit paints
// them; not timed, the uploads below are.
void Stamp(Texture& mask, int i) {
    const int side = mask.Width();
    int ox = (i * 37) % (side - 32), oy = (i * 91) % (side - 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            mask.SetPixel8(ox + x, oy + y, {0, std::uint8_t(i & 255), 0, 255});
}

// The upload alone: the stamp's changed rectangle (or, marked whole, the whole mask) sent
// and waited for with glFinish, both inside the timing; the writes before it are outside.
void MaskUpload(benchmark::State& state, bool whole) {
    Gl& gl = Gl::Get();
    if (!gl.Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    const int side = static_cast<int>(state.range(0));
    Texture mask(side, side, {0, 255, 0, 255});
    mask.GlHandle();  // the first, full upload is not what is measured
    glFinish();
    const long long texels0 = mask.TexelsSent();
    int i = 0;
    for (auto _ : state) {
        Stamp(mask, i++);
        if (whole) mask.MarkChanged({0, 0, side, side});
        auto start = std::chrono::steady_clock::now();
        mask.Apply();
        glFinish();  // the copy has really happened
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["texels/upload"] =
        static_cast<double>(mask.TexelsSent() - texels0) / static_cast<double>(std::max(i, 1));
}

void BM_MaskUploadChangedRect(benchmark::State& state) {
    MaskUpload(state, false);
}
void BM_MaskUploadWhole(benchmark::State& state) {
    MaskUpload(state, true);
}
BENCHMARK(BM_MaskUploadChangedRect)->Arg(512)->Arg(1024)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskUploadWhole)->Arg(512)->Arg(1024)->UseManualTime()->Unit(benchmark::kMicrosecond);
JW_BENCH_RATIO("changed rectangle vs whole upload, 512", "BM_MaskUploadWhole/512/manual_time",
               "BM_MaskUploadChangedRect/512/manual_time");
JW_BENCH_RATIO("changed rectangle vs whole upload, 1024", "BM_MaskUploadWhole/1024/manual_time",
               "BM_MaskUploadChangedRect/1024/manual_time");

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

JW_BENCH_MAIN()
