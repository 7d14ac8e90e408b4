#pragma once

namespace game {

// Registers the components of this module with the component registry ("RectGuide",
// "CircleGuide", "GuidePanel", "DialogPanel", "DialogBubble").
void RegisterGuideComponents();

}  // namespace game
