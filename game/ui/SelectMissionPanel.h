#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Panel.h"

namespace engine {
class GameObject;
}
namespace game {

class MissionButton;

// The mission list: a horizontally scrolling row with one pooled button per mission and
// the play button. Tapping an open mission selects it; tapping a closed one explains how
// to open it and keeps the selection; play loads the mission scene for the selection.
class SelectMissionPanel : public Panel {
  public:
    static engine::Handle<SelectMissionPanel> Instance;

    // Width of one mission button in interface units.
    static constexpr float ButtonWidth = 900.0f;

    // The row's width for `count` buttons with the layout's spacing and margins.
    static float RowWidth(int count, float spacing, float left, float right);

    void Init() override;
    // Shown: selection marks and locks brought up to date, and every button pops in.
    void SetPanelActive(bool isActive) override;

    void MissionBtnCallback(int missinIndex);
    void OnPlayButtonClick();

    const std::vector<engine::Handle<MissionButton>>& Buttons() const { return _missionBtns; }
    engine::ui::RectTransform* ContentRect() const { return contentRect.Get(); }

    // "contentRect": the scrolling row's content (a child path).
    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void OnDestroy() override;

  private:
    void RefreshSelection();

    engine::Handle<engine::ui::RectTransform> contentRect;
    std::vector<engine::Handle<MissionButton>> _missionBtns;
    std::vector<engine::Handle<engine::GameObject>> _missions;
};

}  // namespace game
