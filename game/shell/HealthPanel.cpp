/*
 * Fills the opening screen from AdManager's values and leaves it on a timer. Start finds the
 * "Owner" and "AgeLimit" children, sets text and mark, then schedules LoadScene, which opens the
 * start scene.
 */
#include "game/shell/HealthPanel.h"

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/data/Constants.h"

namespace game {

int HealthPanel::AgeMarkIndex(int ageLimit) {
    switch (ageLimit) {
        case 8:
            return 0;
        case 12:
            return 1;
        default:
            return 2;
    }
}

void HealthPanel::Start() {
    auto* go = GetGameObject();
    if (auto* owner = go->FindChild("Owner")) _owner = owner->GetComponent<engine::ui::Text>();
    if (auto* age = go->FindChild("AgeLimit")) _ageLimit = age->GetComponent<engine::ui::Image>();
    if (_owner) _owner->SetText(AdManager::Owner + "\n" + AdManager::License);

    auto marks = engine::Resources::LoadAll<engine::Sprite>(AgeLimitSprites);
    auto index = static_cast<std::size_t>(AgeMarkIndex(AdManager::AgeLimit));
    // A rating of 12 gives index 1 and needs at least two stored marks; with fewer, the image
    // keeps what it had.
    if (index < marks.size()) {
        if (_ageLimit) _ageLimit->sprite = marks[index];
    } else {
        engine::Log::Error("HealthPanel::Start(): " + std::to_string(marks.size()) +
                           " age marks at " + AgeLimitSprites + ", three expected");
    }
    // Scheduled whether or not the children and marks were found, so an incomplete screen still
    // moves on.
    Invoke("LoadScene", ShowSeconds, [this] { LoadScene(); });
}

void HealthPanel::LoadScene() {
    engine::Engine::Current().Scenes().LoadScene(std::string(Constants::StartScene));
}

}  // namespace game
