/*
 * Takes the pair of pictures in step with the mission. Tick runs each frame and moves through
 * three flags: it lets one frame pass once camera and surface exist, takes the first picture and
 * notes the eye's pose, then takes the second from that pose when the player has won. Take borrows
 * the live camera and material and puts both back. Keep hands the pair to WinPictures::Last and
 * writes the files.
 */
#include "game/gameplay/MissionPictures.h"

#include <algorithm>
#include <system_error>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/data/WinPictures.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/PlayerController.h"

namespace game {

namespace fs = std::filesystem;

namespace {

engine::Camera* EyeOf(PlayerController& pc) {
    if (auto* cam = pc.GetGameObject()->FindChild("Main Camera"))
        return cam->GetComponent<engine::Camera>();
    // Also the way out for a player without that child; Tick then tries again next frame.
    return nullptr;
}

// Written beside and renamed over, so a crash never leaves half a picture under the name.
bool WriteAtomically(const engine::Texture& picture, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        engine::Log::Warning("MissionPictures: cannot make " + file.parent_path().string() + ": " +
                             ec.message());
        return false;
    }
    fs::path part = file;
    // Added to the whole name, as in "mission-2-after.png.part", in the same folder, so the rename
    // stays within it.
    part += ".part";
    if (!picture.SavePng(part)) return false;
    fs::rename(part, file, ec);
    if (ec) {
        // Logged before the clean-up, because remove reuses ec and would overwrite the message.
        engine::Log::Warning("MissionPictures: cannot keep " + file.string() + ": " + ec.message());
        fs::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace

fs::path MissionPictures::Folder() {
    const auto& prefs = engine::Prefs::Instance();
    // An empty path makes Keep skip the files, while the pair in memory is still handed over.
    if (!prefs.IsPersistent() || prefs.FilePath().empty()) return {};
    return prefs.FilePath().parent_path() / "Pictures";
}

fs::path MissionPictures::BeforeFile(const fs::path& folder, int mission) {
    return folder / ("mission-" + std::to_string(mission) + "-before.png");
}

fs::path MissionPictures::AfterFile(const fs::path& folder, int mission) {
    return folder / ("mission-" + std::to_string(mission) + "-after.png");
}

void MissionPictures::Tick() {
    if (_tookAfter || !engine::Renderer::Current()) return;
    auto* pc = PlayerController::Instance.Get();
    engine::Camera* eye = pc ? EyeOf(*pc) : nullptr;
    if (!pc || !eye || !pc->Surface()) return;
    if (!_settled) {
        _settled = true;
        return;
    }
    if (!_tookBefore) {
        // Set before the take, so a picture that fails is not tried again on later frames.
        _tookBefore = true;
        _position = eye->GetTransform().Position();
        _rotation = eye->GetTransform().Rotation();
        _before = Take(*eye);
    }
    // Tested separately from the first picture, so a win already there on that frame still gets
    // its second.
    if (pc->Won() && !_tookAfter) {
        _tookAfter = true;
        _after = Take(*eye);
        auto* shell = GameShell::Current();
        Keep(shell ? shell->State().MissionIndex() : 0);
    }
}

std::shared_ptr<engine::Texture> MissionPictures::Take(engine::Camera& eye) {
    auto* renderer = engine::Renderer::Current();
    auto* pc = PlayerController::Instance.Get();
    CleanManager* surface = pc ? pc->Surface() : nullptr;
    engine::Material* m = surface ? surface->GetMaterial() : nullptr;
    // Leaves before anything is changed, so there is nothing to restore.
    if (!renderer || !m) return nullptr;
    // The object's own look: no hint glow, no piece flashing, from where the player first
    // stood.
    const float value = m->HasFloat("_Value") ? m->GetFloat("_Value") : 1.0f;
    const float flash = m->HasFloat("_FlashLevel") ? m->GetFloat("_FlashLevel") : 0.0f;
    m->SetFloat("_Value", 1.0f);
    m->SetFloat("_FlashLevel", 0.0f);
    auto& t = eye.GetTransform();
    // The local pose is what gets restored, so the eye returns to its place under the player.
    const glm::vec3 localPos = t.LocalPosition();
    const glm::quat localRot = t.LocalRotation();
    t.SetPositionAndRotation(_position, _rotation);
    // Keeps the screen's shape within limits: 1920 x 1080 gives 640 * 1080 / 1920 = 360, while an
    // upright 1080 x 1920 gives 1137, held to 640. The max avoids dividing by a zero width.
    const int height =
        std::clamp(Width * renderer->Height() / std::max(renderer->Width(), 1), Width / 4, Width);
    auto picture = std::make_shared<engine::Texture>(
        renderer->RenderPicture(eye, Width, height, eye.GetGameObject()));
    t.SetLocalPosition(localPos);
    t.SetLocalRotation(localRot);
    // A hint or a piece's glow may be running on this same material, so both go on from their own
    // levels.
    m->SetFloat("_Value", value);
    m->SetFloat("_FlashLevel", flash);
    return picture;
}

void MissionPictures::Keep(int mission) {
    WinPictures& last = WinPictures::Last();
    // Emptied first, so that a win without a full pair does not show the pictures of an earlier
    // one.
    last = WinPictures{};
    if (!_before || !_after) return;
    last.mission = mission;
    last.before = _before;
    last.after = _after;
    const fs::path folder = Folder();
    if (folder.empty()) return;
    const fs::path before = BeforeFile(folder, mission), after = AfterFile(folder, mission);
    if (WriteAtomically(*_before, before)) {
        // Set only once the file is in place; one file can fail without the other.
        last.beforeFile = before;
        engine::Trace::Emit("picture",
                            {{"mission", mission}, {"which", "before"}, {"path", before.string()}});
    }
    if (WriteAtomically(*_after, after)) {
        last.afterFile = after;
        engine::Trace::Emit("picture",
                            {{"mission", mission}, {"which", "after"}, {"path", after.string()}});
    }
}

}  // namespace game
