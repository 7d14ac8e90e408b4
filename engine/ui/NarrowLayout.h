#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

// A second placement of a rect for narrow screens (a phone held upright): while the
// screen's aspect (width / height) is below `belowAspect` the rect takes these anchors,
// pivot, position and size; otherwise the ones it was made with. Fields left out of the
// narrow placement keep the rect's own values.
class NarrowLayout : public Component {
  public:
    float belowAspect = 1.0f;

    struct Placement {
        glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
        glm::vec2 anchoredPosition{0.0f}, sizeDelta{100.0f};
    };
    // Whether the narrow placement is the one in force.
    bool Narrow() const { return _narrow; }

    void ReadFields(FieldReader& reader) override;

  protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void Update(float) override { Apply(); }

  private:
    void Apply();
    Placement _wide, _narrowPlacement;
    // Which fields the narrow placement names.
    bool _hasAnchorMin = false, _hasAnchorMax = false, _hasPivot = false;
    bool _hasPosition = false, _hasSize = false;
    bool _narrow = false;
};

}  // namespace engine::ui
