/*
 * Times layout, hit testing and draw-list building on a generated menu of buttons. Each benchmark
 * makes its own Engine and fills it through BuildMenu, with the row count taken from the benchmark
 * argument and ten buttons to a row. The layout cases go either through the static
 * UiSystem::UpdateCanvases or through LayOutChanges on a UiSystem object, which can skip the pass
 * when nothing changed. The raycast and draw-list cases lay the menu out once before the loop, so
 * that only their own call is timed.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/Ratios.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;
using namespace engine::ui;

// With a null parent the object stays a root, which is how BuildMenu makes the canvas. The
// RectTransform takes the place of the object's transform, so it is added before the parent and
// the size are set.
RectTransform* Node(GameObject* parent, const std::string& name, glm::vec2 size) {
    auto* go = GameObject::Create(name);
    auto* rt = go->AddComponent<RectTransform>();
    if (parent) go->SetParent(parent, false);
    rt->SetSizeDelta(size);
    return rt;
}

// `rows` rows of `perRow` buttons (an image, a button, a caption and two icons each) in
// fitted horizontal groups, stacked by a vertical group: about 5 objects per button.
GameObject* BuildMenu(int rows, int perRow) {
    auto* canvas = Node(nullptr, "Canvas", {100, 100})->GetGameObject();
    canvas->AddComponent<Canvas>();
    auto* column = Node(canvas, "Column", {1800, 1000});
    column->GetGameObject()->AddComponent<VerticalLayoutGroup>()->spacing = 10;
    for (int r = 0; r < rows; ++r) {
        auto* row = Node(column->GetGameObject(), "Row" + std::to_string(r), {10, 120});
        auto* group = row->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
        group->spacing = 12;
        group->padding = {20, 20, 10, 10};
        // The fitter sets the row's width from the group's preferred width, so the 10 given to
        // Node above is only a starting value. It also makes the row's size depend on its
        // children, which gives the pass nested work to do.
        row->GetGameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int b = 0; b < perRow; ++b) {
            auto* button = Node(row->GetGameObject(), "Button" + std::to_string(b), {160, 100});
            button->GetGameObject()->AddComponent<Image>();
            button->GetGameObject()->AddComponent<Button>();
            auto* caption = Node(button->GetGameObject(), "Text", {140, 40});
            auto* text = caption->GetGameObject()->AddComponent<Text>();
            text->SetText("任务 " + std::to_string(b));
            // With the caption out of hit testing, a raycast over it can reach the button's own
            // image.
            text->raycastTarget = false;
            Node(button->GetGameObject(), "Lock", {30, 30})->GetGameObject()->AddComponent<Image>();
            Node(button->GetGameObject(), "Star", {30, 30})->GetGameObject()->AddComponent<Image>();
        }
    }
    // The root is returned so that a benchmark can find a node by its path of names.
    return canvas;
}

// One whole layout pass per iteration, with no change in between.
void BM_LayoutPass(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    BuildMenu(static_cast<int>(state.range(0)), 10);
    // A first pass runs untimed, so that work done once for new objects stays out of the loop.
    UiSystem::UpdateCanvases({1920, 1080});
    for (auto _ : state) UiSystem::UpdateCanvases({1920, 1080});
    // Four objects per button (button, caption, lock, star), one per row, and the canvas and
    // column: 5 rows give 5 * 10 * 4 + 5 + 2 = 207.
    state.counters["objects"] = static_cast<double>(state.range(0) * 10 * 4 + state.range(0) + 2);
}
BENCHMARK(BM_LayoutPass)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// What the frame's two layout hooks cost when nothing changed: the canvases are fitted and
// the plain layout fields compared, no pass runs.
void BM_LayoutFrameUnchanged(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    UiSystem ui(engine);
    BuildMenu(static_cast<int>(state.range(0)), 10);
    // Two calls stand for one frame's two hooks. They run here untimed, so that the new menu is
    // laid out and settled before the pass count is read.
    ui.LayOutChanges({1920, 1080});
    ui.LayOutChanges({1920, 1080});
    long long passes = ui.LayoutPasses();
    for (auto _ : state) {
        ui.LayOutChanges({1920, 1080});
        ui.LayOutChanges({1920, 1080});
    }
    // A pass inside the loop would mean the time is not that of an unchanged frame, so the result
    // is reported as an error instead of a number.
    if (ui.LayoutPasses() != passes) state.SkipWithError("a pass ran without a change");
}
BENCHMARK(BM_LayoutFrameUnchanged)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// A frame in which one caption changes: the pass runs, and once more to see it settled.
void BM_LayoutFrameTextChanged(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    UiSystem ui(engine);
    auto* canvas = BuildMenu(static_cast<int>(state.range(0)), 10);
    // The path repeats the names BuildMenu gives its nodes, so renaming one there needs the same
    // change here.
    auto* caption = canvas->FindChild("Column/Row0/Button0/Text")->GetComponent<Text>();
    ui.LayOutChanges({1920, 1080});
    int i = 0;
    for (auto _ : state) {
        // The number runs from 0 to 99 and starts over, so neighbouring iterations have different
        // texts and the caption keeps changing.
        caption->SetText("任务 " + std::to_string(i++ % 100));
        ui.LayOutChanges({1920, 1080});
        ui.LayOutChanges({1920, 1080});
    }
}
BENCHMARK(BM_LayoutFrameTextChanged)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

// The frame's layout as it was: a whole pass from scratch in each of the two hooks.
void BM_LayoutFrameWholePasses(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    BuildMenu(static_cast<int>(state.range(0)), 10);
    UiSystem::UpdateCanvases({1920, 1080});
    for (auto _ : state) {
        // Two passes per iteration, to match the two LayOutChanges calls of the frame cases this
        // one is compared with.
        UiSystem::UpdateCanvases({1920, 1080});
        UiSystem::UpdateCanvases({1920, 1080});
    }
}
BENCHMARK(BM_LayoutFrameWholePasses)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);
// The names are those the library builds from the function and its argument, so the 20-row cases
// must stay registered under them for the ratios.
JW_BENCH_RATIO("layout, unchanged frame vs two whole passes, 20 rows",
               "BM_LayoutFrameWholePasses/20", "BM_LayoutFrameUnchanged/20");
JW_BENCH_RATIO("layout, frame with a text change vs two whole passes, 20 rows",
               "BM_LayoutFrameWholePasses/20", "BM_LayoutFrameTextChanged/20");

// Searches for the topmost hit at one fixed point near the middle of a 1920 x 1080 screen. The
// layout has to run first, since it gives the buttons their places.
void BM_RaycastTopmost(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    BuildMenu(static_cast<int>(state.range(0)), 10);
    UiSystem::UpdateCanvases({1920, 1080});
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::RaycastTopmost({900, 500}));
}
BENCHMARK(BM_RaycastTopmost)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_BuildDrawList(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    BuildMenu(static_cast<int>(state.range(0)), 10);
    UiSystem::UpdateCanvases({1920, 1080});
    UiDrawList list;
    UiSystem::BuildDrawList(list);  // the labels rasterise once here
    for (auto _ : state) {
        // Clearing first leaves the quads of a single build in the list, which is also what the
        // counter reports.
        list.Clear();
        UiSystem::BuildDrawList(list);
    }
    state.counters["quads"] = static_cast<double>(list.Quads().size());
}
BENCHMARK(BM_BuildDrawList)->Arg(5)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

JW_BENCH_MAIN()
