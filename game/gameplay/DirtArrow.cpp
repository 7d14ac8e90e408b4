/*
 * Turns the mission surface's pieces into world-space targets, has the finder pick the dirtiest
 * one the eye cannot see, and sets an arrow picture at the screen's edge toward it. Tick runs the
 * whole path and ends in either Hide or Place, so the shown state, the piece and the child image
 * are settled anew on each call.
 */
#include "game/gameplay/DirtArrow.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/DirtFinder.h"
#include "game/gameplay/PlayerController.h"
#include "game/services/ResourceStore.h"

namespace game {

namespace {

// Prefers the camera under the player's own object and falls back to the main one; Tick hides the
// arrow if this gives null.
engine::Camera* EyeOf(PlayerController& pc) {
    if (auto* cam = pc.GetGameObject()->FindChild("Main Camera"))
        if (auto* c = cam->GetComponent<engine::Camera>()) return c;
    return engine::Camera::Main();
}

// Keeps one target per piece, in piece order, because the index PickHidden returns is used as the
// piece number. Clean pieces therefore stay in the list with dirt 0, which PickHidden passes over.
std::vector<finder::Target> TargetsOf(const CleanManager& surface) {
    std::vector<finder::Target> out;
    const auto& t = surface.GetTransform();
    const glm::mat4 toWorld = t.LocalToWorld();
    for (std::size_t i = 0; i < surface.Pieces().size(); ++i) {
        const DirtPiece& p = surface.Pieces()[i];
        finder::Target target;
        target.centre = glm::vec3(toWorld * glm::vec4(p.centre, 1.0f));
        // Not normalised here: Seen takes a length below 0.35 to mean the piece has no clear
        // facing.
        target.normal = t.TransformDirection(p.normal);
        // A piece that reads clean has nothing left worth finding.
        const float left = surface.PieceAmount(i);
        target.dirt = cleaning::PieceIsClean(left, p.total) ? 0.0f : left;
        out.push_back(target);
    }
    return out;
}

}  // namespace

void DirtArrow::Awake() {
    Hide();
}

void DirtArrow::Tick(float dt) {
    auto* pc = PlayerController::Instance.Get();
    // Refilled while the hint shows, so the countdown starts when it ends; starting at 0, it keeps
    // the arrow hidden until a first hint.
    if (pc && pc->IsShowingHint())
        _linger = LingerSeconds;
    else
        _linger -= dt;
    CleanManager* surface = pc ? pc->Surface() : nullptr;
    engine::Camera* eye = pc ? EyeOf(*pc) : nullptr;
    if (_linger <= 0.0f || !surface || !eye || pc->Won()) {
        Hide();
        return;
    }
    const glm::vec2 screen = engine::Engine::Current().GetInput().ScreenSize();
    finder::View view;
    view.position = eye->GetTransform().Position();
    view.rotation = eye->GetTransform().Rotation();
    view.fovDegrees = eye->fieldOfView;
    view.aspect = screen.y > 0.0f ? screen.x / screen.y : 16.0f / 9.0f;
    view.nearClip = eye->nearClip;
    const auto targets = TargetsOf(*surface);
    _piece = finder::PickHidden(view, targets);
    if (_piece < 0) {
        Hide();
        return;
    }
    Place(finder::ArrowDirection(view, targets[static_cast<std::size_t>(_piece)]));
}

void DirtArrow::Hide() {
    _shown = false;
    _piece = -1;
    if (auto* image = GetGameObject()->FindChild("Image")) image->SetActive(false);
}

void DirtArrow::Place(glm::vec2 direction) {
    _shown = true;
    _direction = direction;
    auto* image = GetGameObject()->FindChild("Image");
    if (!image) return;
    image->SetActive(true);
    const glm::vec2 screen = engine::Engine::Current().GetInput().ScreenSize();
    // A screen-space canvas's world units are pixels; the inset follows the canvas scale.
    const float scale = screen.y > 0.0f ? screen.y / 1080.0f : 1.0f;
    // On a 720-pixel-high screen the scale is 0.667, so the 110 inset becomes about 73 pixels.
    const glm::vec2 at = finder::EdgePoint(screen, direction, EdgeInset * scale);
    auto& t = image->GetTransform();
    t.SetPosition({at.x, at.y, t.Position().z});
    // The interface draws pictures upright, so the arrow is one of eight drawn turned.
    if (!_spritesLoaded) {
        // Set before loading, so a picture that fails to load is not requested again on later
        // frames.
        _spritesLoaded = true;
        for (std::size_t k = 0; k < _sprites.size(); ++k)
            _sprites[k] = ResourceStore::Load<engine::Sprite>(SpritePrefix + std::to_string(k));
    }
    const float degrees = std::atan2(direction.y, direction.x) * 57.29578f;
    // The remainder keeps its sign in C++, hence the added 8: straight down is -90 degrees, giving
    // -2, then 6.
    const int k = (static_cast<int>(std::lround(degrees / 45.0f)) % 8 + 8) % 8;
    if (auto* img = image->GetComponent<engine::ui::Image>(); img && _sprites[k])
        img->sprite = _sprites[static_cast<std::size_t>(k)];
}

}  // namespace game
