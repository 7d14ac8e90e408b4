#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Prefab;
namespace ui {
class Canvas;
}
}  // namespace engine

namespace game {

class GuideBase;

// The hole shape of a step. Other values (a typo in the scene) are kept and skipped.
enum class GuideType { Rect = 0, Circle = 1 };

// One step of the guide: which control, which hole, what the bubble says.
struct GuideData {
    GuideType Type = GuideType::Rect;
    engine::Handle<engine::ui::RectTransform> RectTransform;
    std::string desc;
};

// Walks the player through the mission's controls one mask at a time. The masks are built
// inactive when the scene starts, before the mission controller can ask for the guide;
// ShowGuide shows the first, and each click outside a mask's hole hides it and shows the
// next. After the last, the done action runs and every mask is hidden (not destroyed, so
// the guide can run again).
//
// Scene fields: "_rectGuidePrefab" and "_circleGuidePrefab" (templates whose names
// contain "Rect" and "Circle"), "_canvas" (the canvas holding the targets) and "_datas",
// a list of {"Type": "Rect" | "Circle", "RectTransform": "<path>", "desc": "..."}.
class GuidePanel : public engine::Component {
  public:
    // Before the mission controller's start-up, which may ask for the guide at once.
    static constexpr int StartOrder = -100;

    void ShowGuide(std::function<void()> done);

    const std::vector<GuideData>& Datas() const { return _datas; }
    const std::vector<engine::Handle<GuideBase>>& Guides() const { return _guides; }
    bool Built() const { return _built; }

    int ExecutionOrder() const override { return StartOrder; }
    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Start() override;

  private:
    // One inactive mask per step of a known shape; steps of another shape get none.
    void BuildMasks();
    void Callback(int index);

    std::shared_ptr<engine::Prefab> _rectGuidePrefab;
    std::shared_ptr<engine::Prefab> _circleGuidePrefab;
    engine::Handle<engine::ui::Canvas> _canvas;
    std::vector<GuideData> _datas;
    std::vector<engine::Handle<GuideBase>> _guides;
    std::function<void()> _done;
    bool _built = false;
};

}  // namespace game
