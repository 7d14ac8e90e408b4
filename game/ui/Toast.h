#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

// A short message over the scene's canvas: pops in, holds, rises while it shrinks away,
// and destroys itself. Each toast is its own object with its own timeline:
//   0 .. 0.2 s   scales in from nothing (back-out)
//   0.2 .. 1.2 s holds
//   1.2 .. 1.7 s rises 200 canvas units and shrinks to nothing
//   1.7 s        destroyed
class Tip : public engine::Component {
  public:
    static constexpr std::string_view PrefabPath = "Prefab/UIPrefab/Tip";
    static constexpr float PopInSeconds = 0.2f;
    static constexpr float HoldSeconds = 1.0f;
    static constexpr float LeaveSeconds = 0.5f;
    static constexpr float Rise = 200.0f;

    // Makes a toast with `content` under the scene object "Canvas", stretched over it.
    // Empty (and nothing shown) when the template or the canvas is missing.
    static engine::Handle<Tip> Show(std::string_view content);

    // Fills and sizes the label ("Content" = "Content/Text"'s preferred size + (50, 10))
    // and starts the timeline.
    void Init(std::string_view content);
};

}  // namespace game
