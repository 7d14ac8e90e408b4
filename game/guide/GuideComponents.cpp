/*
 * Ties the concrete guide and dialog components to their names in the component registry.
 * GuideBase has no entry, because it is the shared base of RectGuide and CircleGuide, which are
 * registered themselves.
 */
#include "game/guide/GuideComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/guide/CircleGuide.h"
#include "game/guide/DialogBubble.h"
#include "game/guide/DialogPanel.h"
#include "game/guide/GuidePanel.h"
#include "game/guide/RectGuide.h"

namespace game {

void RegisterGuideComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<RectGuide>("RectGuide");
    ComponentRegistry::Register<CircleGuide>("CircleGuide");
    ComponentRegistry::Register<GuidePanel>("GuidePanel");
    ComponentRegistry::Register<DialogPanel>("DialogPanel");
    ComponentRegistry::Register<DialogBubble>("DialogBubble");
}

}  // namespace game
