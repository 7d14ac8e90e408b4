/*
 * Runs layout, pointer events and drawing for the root canvases. Two frame hooks call
 * LayOutChanges, which keeps one gathered layout tree per canvas and skips the pass when nothing
 * has changed. Drawing is separate: an attached renderer calls BuildDrawList, which walks the live
 * objects and lets each graphic add itself to the list.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutDirty.h"
#include "engine/ui/LayoutTree.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// The context is passed by value, so a mask narrows the clip for its own object and descendants
// but not for siblings. Parents draw before children, which puts children on top.
void DrawTree(GameObject& go, UiDrawList& list, DrawContext ctx) {
    // An inactive object hides its whole subtree, while a disabled graphic below skips only
    // itself.
    if (!go.ActiveSelf() || go.IsDestroying()) return;
    for (auto* mask : go.GetComponents<RectMask>()) {
        if (!mask->Enabled()) continue;
        UiRect r = mask->ClipRect();
        // Nested masks intersect: x from 0 to 100 and from 60 to 200 leaves 60 to 100.
        ctx.clip = ctx.clip ? ctx.clip->Intersect(r) : r;
    }
    for (auto& c : go.Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->Enabled() && !g->IsDestroying()) g->Populate(list, ctx);
    }
    for (auto& child : go.Children()) DrawTree(*child, list, ctx);
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : _engine(engine) {
    _inputHook = engine.AddHook(FramePhase::Input, [this](float) {
        Input& input = _engine.GetInput();
        glm::vec2 screen = input.ScreenSize();
        // Hit tests see this frame's screen size and the layout of everything so far.
        LayOutChanges(screen);
        _events.Process(input.TakePointerEvents(), screen, _engine.GetTime().time);
    });
    _layoutHook = engine.AddHook(FramePhase::PreRender,
                                 [this](float) { LayOutChanges(_engine.GetInput().ScreenSize()); });
}

// The hooks and their lambdas hold this object, so they must be removed before it goes. An
// attached renderer must still be alive here.
UiSystem::~UiSystem() {
    DetachRenderer();
    _engine.RemoveHook(_inputHook);
    _engine.RemoveHook(_layoutHook);
}

void UiSystem::AttachRenderer(Renderer& renderer) {
    // Drops the earlier source first, so attaching twice does not draw the UI twice.
    DetachRenderer();
    _renderer = &renderer;
    _uiSource = renderer.AddUiSource([](UiDrawList& list) { BuildDrawList(list); });
}

void UiSystem::DetachRenderer() {
    if (_renderer) _renderer->RemoveUiSource(_uiSource);
    _renderer = nullptr;
    _uiSource = 0;
}

// Static, so it does the full rebuild without reading or updating the change counters.
void UiSystem::UpdateCanvases(glm::vec2 screenSize) {
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        canvas->UpdateScreen(screenSize);
        if (RectTransform* rt = canvas->Rect()) RebuildLayout(*rt);
    }
}

bool UiSystem::LayOutChanges(glm::vec2 screenSize) {
    auto canvases = Canvas::RootCanvasesInDrawOrder();
    // A screen size or canvas setting that changed moves the root rects, which marks.
    for (Canvas* canvas : canvases) canvas->UpdateScreen(screenSize);

    // The cached trees match canvases by position, so a new order also forces a regather.
    bool sameCanvases = canvases.size() == _layouts.size();
    for (std::size_t i = 0; sameCanvases && i < canvases.size(); ++i)
        sameCanvases = _layouts[i].canvas.Get() == canvases[i];
    bool regather = !sameCanvases || LayoutDirty::ShapeGeneration() != _shapeSeen;
    if (regather) {
        _layouts.clear();
        _layouts.reserve(canvases.size());
        for (Canvas* canvas : canvases) {
            CanvasLayout& layout = _layouts.emplace_back();
            layout.canvas = canvas;
            // A canvas without a rect still gets an entry, with an empty tree, to keep the
            // positions aligned.
            if (canvas->Rect()) layout.tree.Gather(*canvas->GetGameObject());
        }
        _shapeSeen = LayoutDirty::ShapeGeneration();
    }
    bool fieldsChanged = false;
    // The |= asks every tree even after one reports a change; a short-circuiting || would leave
    // later trees unasked.
    for (auto& layout : _layouts) fieldsChanged |= layout.tree.TakeFieldChanges();
    if (!regather && !fieldsChanged && LayoutDirty::Generation() == _generationSeen) return false;

    // What the pass itself moves counts as a change: the next call runs it once more, so
    // a layout that needs two passes to settle gets them, as it would every frame.
    _generationSeen = LayoutDirty::Generation();
    // If the saved generation is 7 and the pass marks up to 9, the next call sees the difference
    // and runs again; a pass that marks nothing ends this.
    for (auto& layout : _layouts) layout.tree.Run();
    ++_passes;
    return true;
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    for (Canvas* canvas : Canvas::RootCanvasesInDrawOrder()) {
        RectTransform* rt = canvas->Rect();
        if (!rt) continue;
        DrawContext ctx;
        ctx.canvasScale = canvas->ScaleFactor();
        ctx.canvasOrigin = glm::vec2(rt->Position());
        DrawTree(*canvas->GetGameObject(), list, ctx);
    }
}

}  // namespace engine::ui
