/*
 * Follows the player's current surface and reports its pieces as they come clean. Each Tick first
 * starts afresh if the surface has changed, then Check compares the pieces with _done and
 * announces new ones, and last Animate fades the glow and times the line. _done is what makes an
 * announcement happen once per piece.
 */
#include "game/gameplay/PieceWatch.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/PlayerController.h"

namespace game {

void PieceWatch::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("_line", _line);
    reader.ReadRef("_lineText", _lineText);
}

void PieceWatch::Tick(float dt) {
    auto* pc = PlayerController::Instance.Get();
    CleanManager* surface = pc ? pc->Surface() : nullptr;
    if (surface != _surface.Get()) {
        // A new surface (the set-up found it): nothing of it has chimed yet.
        _surface = engine::Handle<CleanManager>(surface);
        _done.assign(surface ? surface->Pieces().size() : 0, false);
        _announced.clear();
        _flash = 0.0f;
    }
    // Checking needs a surface but animating does not, so a line on show still runs out when the
    // surface is gone.
    if (surface) Check(*surface, pc->Won());
    Animate(surface, dt);
}

void PieceWatch::Check(CleanManager& surface, bool won) {
    const auto& pieces = surface.Pieces();
    const std::size_t n = std::min(pieces.size(), _done.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (_done[i] || !cleaning::PieceIsClean(surface.PieceAmount(i), pieces[i].total)) continue;
        // Marked even during the win, so these pieces are not announced on a later look.
        _done[i] = true;
        // The win wipes whatever is left at once; those pieces get the win's fanfare.
        if (!won) Announce(surface, static_cast<int>(i));
    }
}

void PieceWatch::Announce(CleanManager& surface, int piece) {
    const std::string& name = surface.Pieces()[static_cast<std::size_t>(piece)].name;
    auto* shell = GameShell::Current();
    if (shell) shell->PlayUIAudio(Constants::PathAudio_PartClean, false);
    const int mission = shell ? shell->State().MissionIndex() : 0;
    engine::Trace::Emit("part_clean", {{"mission", mission}, {"part", name}});
    _announced.push_back(piece);
    // There is one glow and one line, so a second piece coming clean meanwhile takes both over
    // from the first.
    _flash = 1.0f;
    _flashPiece = piece + 1;
    ShowLine(name + CleanSuffix);
}

void PieceWatch::ShowLine(const std::string& text) {
    if (auto* t = _lineText.Get()) t->SetText(text);
    if (auto* line = _line.Get()) line->SetActive(true);
    _lineLeft = LineSeconds;
}

void PieceWatch::Animate(CleanManager* surface, float dt) {
    if (_flash > 0.0f) {
        // Falls from 1 to 0 in FlashSeconds: a step of 0.07 seconds takes off 0.1. The max makes
        // the last level sent exactly 0, so no faint glow stays on the material.
        _flash = std::max(0.0f, _flash - dt / FlashSeconds);
        if (auto* m = surface ? surface->GetMaterial() : nullptr) {
            m->SetFloat("_FlashPart", static_cast<float>(_flashPiece));
            m->SetFloat("_FlashLevel", _flash);
        }
    }
    if (_lineLeft > 0.0f) {
        _lineLeft -= dt;
        if (_lineLeft <= 0.0f)
            if (auto* line = _line.Get()) line->SetActive(false);
    }
}

}  // namespace game
