/*
 * Turns the list of steps read from the scene into inactive masks and shows them one at a time.
 * ReadFields fills the steps, BuildMasks makes the masks once, and Callback drives the sequence:
 * each mask reports its index on a click, and the one after it is activated. ShowGuide enters the
 * same path with -1, so starting and advancing share one piece of code.
 */
#include "game/guide/GuidePanel.h"

#include <nlohmann/json.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/guide/CircleGuide.h"
#include "game/guide/RectGuide.h"

namespace game {

namespace {

constexpr int UnknownType = -1;

// An absent type means Rect. Names must match exactly, including case, so "rect" is reported as an
// error and the step gets no mask.
GuideType ReadType(engine::FieldReader& step) {
    const nlohmann::json* raw = step.Raw("Type");
    if (!raw) return GuideType::Rect;
    if (raw->is_string()) {
        auto name = raw->get<std::string>();
        if (name == "Rect") return GuideType::Rect;
        if (name == "Circle") return GuideType::Circle;
    } else if (raw->is_number_integer()) {
        // Integers are taken as they are: 1 means Circle, while 5 is kept without an error and
        // matches neither shape in BuildMasks.
        return static_cast<GuideType>(raw->get<int>());
    }
    step.Error("Type", "is neither \"Rect\" nor \"Circle\"; the step gets no mask");
    return static_cast<GuideType>(UnknownType);
}

}  // namespace

void GuidePanel::ReadFields(engine::FieldReader& reader) {
    reader.ReadAsset("_rectGuidePrefab", _rectGuidePrefab);
    reader.ReadAsset("_circleGuidePrefab", _circleGuidePrefab);
    reader.ReadRef("_canvas", _canvas);
    const nlohmann::json* steps = reader.Raw("_datas");
    // Without a list `_datas` stays as it was; if it is empty, no mask is built and ShowGuide runs
    // its done action at once.
    if (!steps || !steps->is_array()) return;
    // Sized first: the target references are filled in place once the tree is built.
    _datas.assign(steps->size(), GuideData{});
    reader.ForEach("_datas", [this](engine::FieldReader& step, std::size_t i) {
        GuideData& data = _datas[i];
        data.Type = ReadType(step);
        step.ReadRef("RectTransform", data.RectTransform);
        step.Read("desc", data.desc);
    });
}

void GuidePanel::Start() {
    BuildMasks();
}

void GuidePanel::BuildMasks() {
    // Both Start and ShowGuide call this, in either order, so the flag keeps the masks from being
    // built twice.
    if (_built) return;
    _built = true;
    // The masks keep this callback, so it holds a handle and does nothing once the panel is gone.
    engine::Handle<GuidePanel> self(this);
    auto callback = [self](int index) {
        if (auto* panel = self.Get()) panel->Callback(index);
    };
    for (std::size_t i = 0; i < _datas.size(); ++i) {
        const GuideData& data = _datas[i];
        const engine::Prefab* prefab = nullptr;
        if (data.Type == GuideType::Rect) prefab = _rectGuidePrefab.get();
        if (data.Type == GuideType::Circle) prefab = _circleGuidePrefab.get();
        if (!prefab) continue;
        engine::GameObject* copy = prefab->Instantiate(GetGameObject());
        GuideBase* mask = nullptr;
        if (data.Type == GuideType::Rect) mask = copy->GetComponent<RectGuide>();
        if (data.Type == GuideType::Circle) mask = copy->GetComponent<CircleGuide>();
        // The prefab was chosen by type, but its component may still be of another kind. The copy
        // is already in the scene by then and has to be destroyed.
        if (!mask) {
            engine::Log::Error("GuidePanel::BuildMasks(): template '" + prefab->Name() +
                               "' has no mask of its kind; step " + std::to_string(i) +
                               " is skipped");
            engine::GameObject::Destroy(copy);
            continue;
        }
        mask->Init(static_cast<int>(i), _canvas.Get(), data.RectTransform.Get(), callback);
        _guides.emplace_back(mask);
        copy->SetActive(false);
    }
}

void GuidePanel::ShowGuide(std::function<void()> done) {
    BuildMasks();  // asked before this panel started: build now
    _done = std::move(done);
    // -1 + 1 makes the first mask the next one.
    Callback(-1);
}

// There is no step counter: the step is the index the clicked mask carries.
void GuidePanel::Callback(int index) {
    const std::size_t next = static_cast<std::size_t>(index + 1);
    // With three masks, index 2 gives next = 3 and ends the guide. An empty list ends it on the
    // first call.
    if (next >= _guides.size()) {
        // Called through a copy, so the action may replace `_done` while it is running.
        if (auto done = _done) done();
        for (auto& mask : _guides)
            if (auto* m = mask.Get()) m->GetGameObject()->SetActive(false);
        return;
    }
    // Switches the old mask off and the next one on in a single pass, before Show measures the
    // target.
    for (std::size_t i = 0; i < _guides.size(); ++i)
        if (auto* m = _guides[i].Get()) m->GetGameObject()->SetActive(i == next);
    GuideBase* current = _guides[next].Get();
    if (!current) return;
    const std::string& name = current->GetGameObject()->Name();
    const std::string desc = next < _datas.size() ? _datas[next].desc : std::string();
    // Show belongs to the derived classes, so the mask is cast first. The object's name picks the
    // branch: a mask whose name contains neither word is activated but never measured or given its
    // text.
    if (name.find("Rect") != std::string::npos)
        if (auto* rect = dynamic_cast<RectGuide*>(current)) rect->Show(desc);
    if (name.find("Circle") != std::string::npos)
        if (auto* circle = dynamic_cast<CircleGuide*>(current)) circle->Show(desc);
}

}  // namespace game
