/*
 * Runs a mission from the player's side: set-up, opening panels, walking, spraying, progress and
 * the win. SetUp builds the gun, the nozzle buttons and the mission objects, and then lets the
 * joystick read the pose the player was given. Input for walking and spraying is kept as state,
 * which PhysicsStep acts on at each fixed step: Move walks, and DrawRay sends a fan of rays
 * through WashRay, which stamps the dirt mask and detects the win. Button and panel callbacks that
 * use the player look it up through a handle, so a late one does nothing.
 */
#include "game/gameplay/PlayerController.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/data/Constants.h"
#include "game/data/Dialogs.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/data/Settings.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/JoystickManager.h"
#include "game/gameplay/NozzleBtn.h"
#include "game/gameplay/WaterGun.h"
#include "game/guide/DialogPanel.h"
#include "game/guide/GuidePanel.h"
#include "game/services/ObjectPool.h"
#include "game/ui/FreeUsePanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TipPanel.h"

namespace game {

engine::Handle<PlayerController> PlayerController::Instance;

void PlayerController::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("_joystick", _joystick);
    reader.ReadRef("_characterController", _characterController);
    reader.ReadRef("_victoryParticle", _victoryParticle);
    reader.ReadRef("_canvas", _canvas);
    reader.ReadRef("_timer", _timer);
    reader.ReadRef("_nozzleBtnsTrans", _nozzleBtnsTrans);
    reader.ReadAsset("_dirtBrush", _dirtBrush);
    reader.ReadRef("_cleanRateImg", _cleanRateImg);
    reader.ReadRef("_missionNameTxt", _missionNameTxt);
    reader.ReadRef("_missionProgressTxt", _missionProgressTxt);
    reader.ReadRef("sprayButton", _sprayButton);
    reader.ReadRef("rotateButton", _rotateButton);
    reader.ReadRef("hintButton", _hintButton);
    reader.ReadRef("pauseButton", _pauseButton);
    reader.ReadRef("_guidePanel", _guidePanel);
    reader.ReadRef("_dialogPanel", _dialogPanel);
}

glm::vec3 PlayerController::Dir() const {
    float len = glm::length(dir);
    // A zero direction stays zero; dividing by its length would give NaN.
    return len > 0.0f ? dir / len : glm::vec3(0.0f);
}

void PlayerController::SetDir(glm::vec3 d) {
    // A zero vector lifts only the touch's share; a direction held on the keys still counts.
    _touchWalks = d != glm::vec3(0.0f);
    if (_touchWalks) _touchDir = d;
    ApplyDir();
}

void PlayerController::SetKeyDir(glm::vec3 d) {
    _keyDir = d;
    ApplyDir();
}

void PlayerController::ApplyDir() {
    // Each source counts by its direction alone, as the walking speed is fixed.
    auto unit = [](glm::vec3 v) {
        float len = glm::length(v);
        return len > 0.0f ? v / len : glm::vec3(0.0f);
    };
    // Touch (0, 0, 1) with key (1, 0, 0) sums to (1, 0, 1), which Dir() shortens to about (0.71,
    // 0, 0.71), so a diagonal is no faster than a straight walk.
    glm::vec3 sum = (_touchWalks ? unit(_touchDir) : glm::vec3(0.0f)) + unit(_keyDir);
    // Opposite pushes cancel out: standing still, the last direction kept.
    _isMove = glm::length(sum) > 1e-4f;
    if (_isMove) dir = sum;
}

engine::Transform* PlayerController::SprayPoint() const {
    return _sprayPos.Get();
}

CleanManager* PlayerController::Surface() const {
    return _cm.Get();
}

void PlayerController::Start() {
    SetUp();
}

void PlayerController::SetUp() {
    // A player already registered keeps its place.
    if (!Instance) Instance = engine::Handle<PlayerController>(this);
    auto* shell = GameShell::Current();
    InitWaterGun(shell ? shell->State().WaterGunIndex() : 0);
    InitNozzleBtns();
    InitMissonPrefabs();
    _seconds = 0.0f;
    if (auto* c = _canvas.Get()) c->SetActive(true);
    // Has to follow InitMissonPrefabs, which turns the player toward the object; read earlier, the
    // angles would be the old ones and the first drag would undo that turn.
    if (auto* j = _joystick.Get()) j->InitJoystick();
    if (shell) shell->PlayBGAudio();
    BindCanvasButtons();
    if (_openingEnabled) OpenMission();
    // This callback holds a bare this, not a handle, so OnDestroy must cancel it under the same
    // name.
    InvokeRepeating("AdAutoPopup", 30.0f, 30.0f, [this] { AdAutoPopup(); });
}

void PlayerController::OnDestroy() {
    CancelInvoke("AdAutoPopup");
    // Only the registered player clears the entry, so destroying another one leaves it alone.
    if (Instance.Get() == this) Instance = {};
}

void PlayerController::BindCanvasButtons() {
    engine::Handle<PlayerController> self(this);
    // Reuses a listener that is already there; since the callbacks are assigned, binding twice
    // replaces them and a press still acts once.
    auto listener = [](engine::GameObject* go) -> PEListener* {
        if (!go) return nullptr;
        auto* l = go->GetComponent<PEListener>();
        return l ? l : go->AddComponent<PEListener>();
    };
    if (auto* l = listener(_sprayButton.Get())) {
        l->onClickDown = [self](engine::ui::PointerEventData& e) {
            if (auto* p = self.Get()) p->HoldSpray(SprayHand::Touch, true, e);
        };
        l->onClickUp = [self](engine::ui::PointerEventData& e) {
            if (auto* p = self.Get()) p->HoldSpray(SprayHand::Touch, false, e);
        };
        // The spray button doubles as a look area, so one thumb can spray and aim.
        l->onDrag = [self](engine::ui::PointerEventData& e) {
            if (auto* p = self.Get()) p->OnSprayButtonDrag(e);
        };
    }
    if (auto* l = listener(_rotateButton.Get()))
        l->onClick = [self](const std::string&) {
            if (auto* p = self.Get()) p->RotateNozzle();
        };
    if (auto* l = listener(_hintButton.Get()))
        l->onClick = [self](const std::string&) {
            if (auto* p = self.Get()) p->OnHintBtnClick();
        };
    if (auto* l = listener(_pauseButton.Get()))
        l->onClick = [self](const std::string&) {
            if (auto* p = self.Get()) p->OnPauseBtnClick();
        };
}

void PlayerController::InitMissonPrefabs() {
    auto* shell = GameShell::Current();
    if (!shell) return;
    const int selected = shell->State().MissionIndex();
    const auto& datas = shell->State().MissionDatas();
    const std::string selectedName = selected < static_cast<int>(datas.size())
                                         ? datas[static_cast<std::size_t>(selected)].MissionName()
                                         : "";
    _missions.clear();
    {
        // Every template is built, but only the selected one's dirt is shown and washed:
        // the others' surfaces never read, copy or upload their masks.
        CleanManager::DeferPreparing onlyTheShownDirt;
        for (int i = 0; i < Constants::MissionCount; ++i) {
            auto* copy = shell->State().GetMissionPrefab(i);
            // Added even when the template is null, so that a position in _missions stays equal to
            // the mission's number.
            _missions.emplace_back(copy);
            if (!copy) continue;
            // Child 0 carries the dirt and child 1 stands in for it on the missions not selected;
            // the template's tag is matched against the selected mission's name.
            bool dirty = copy->Tag() == selectedName;
            if (auto* c0 = copy->Child(0)) c0->SetActive(dirty);
            if (auto* c1 = copy->Child(1)) c1->SetActive(!dirty);
        }
    }
    auto& t = GetTransform();
    t.SetPosition(Constants::PlayerMissionPos[static_cast<std::size_t>(selected)]);
    auto* target = _missions[static_cast<std::size_t>(selected)].Get();
    if (!target) {
        engine::Log::Error("the template of mission " + std::to_string(selected) + " is missing");
        return;
    }
    glm::vec3 to = target->GetTransform().Position() - t.Position();
    // An object at the player's own position gives no direction, and normalising zero would give
    // NaN; the rotation is then left alone.
    if (glm::length(to) > 1e-4f) {
        // Yaw and pitch toward the object's origin, no roll.
        glm::vec3 e = engine::EulerFromQuat(engine::LookRotation(glm::normalize(to)));
        t.SetEulerAngles({e.x, e.y, 0.0f});
    }
    CleanManager* cm = target->Child(0) ? FindCleanManager(*target->Child(0)) : nullptr;
    if (!cm) {
        engine::Log::Error("mission " + std::to_string(selected) + " has no dirt surface");
        return;
    }
    _cm = engine::Handle<CleanManager>(cm);
    // 1 is the level ShowHint returns to, so the surface starts without the hint glow.
    if (auto* m = cm->GetMaterial()) m->SetFloat("_Value", 1.0f);
    if (auto* txt = _missionNameTxt.Get()) txt->SetText(cm->GetGameObject()->Tag());
    if (auto* txt = _missionProgressTxt.Get()) txt->SetText("100%");
}

void PlayerController::OpenMission() {
    auto* gm = GameShell::Current();
    auto* guide = _guidePanel.Get();
    // The opening is a chain of guide, dialog and free trial, each started by the end of the one
    // before. The guide belongs to mission 0 alone; other missions enter at the dialog.
    if (gm && gm->State().MissionIndex() == 0 && guide) {
        engine::Trace::Emit("opening", {{"step", "guide"}});
        engine::Handle<PlayerController> self(this);
        guide->ShowGuide([self] {
            if (auto* p = self.Get()) p->OpenDialog();
        });
        return;
    }
    OpenDialog();
}

void PlayerController::OpenDialog() {
    auto* dialog = _dialogPanel.Get();
    // A missing panel must not break the chain, so the offer comes straight away.
    if (!dialog) {
        OfferFreeTrial();
        return;
    }
    engine::Trace::Emit("opening", {{"step", "dialog"}});
    dialog->GetGameObject()->SetActive(true);
    engine::Handle<PlayerController> self(this);
    dialog->ShowDialog([self] {
        if (auto* p = self.Get()) p->OfferFreeTrial();
    });
}

void PlayerController::OfferFreeTrial() {
    // Any gun but the first, possibly the one in hand.
    const int gun = engine::Engine::Current().GetRandom().Range(1, 9);
    engine::Trace::Emit("opening", {{"step", "offer"}, {"gun", gun}});
    engine::Handle<PlayerController> self(this);
    // The index handed back goes through InitWaterGun, which swaps the gun in hand and stores the
    // index in the game state.
    FreeUsePanel::Show(gun, [self](int index) {
        if (auto* p = self.Get()) p->InitWaterGun(index);
    });
}

void PlayerController::OnPauseBtnClick() {
    auto* shell = GameShell::Current();
    if (shell) shell->PlayUIAudio(Constants::PathAudio_BtnClick, false);
    // Filled in only when empty, so an action set beforehand is kept.
    if (!_pauseAction)
        _pauseAction = [] {
            if (auto* s = GameShell::Current()) s->LoadScene(Constants::StartScene);
        };
    auto* tip = TipPanel::Instance.Get();
    if (!tip) {
        engine::Log::Warning("PlayerController::OnPauseBtnClick(): no tip panel");
        return;
    }
    const auto& d = Dialogs::Pause;
    tip->ShowPanel(d.title, d.content, _pauseAction, {}, d.button1, d.button2);
    engine::Handle<PlayerController> self(this);
    tip->ShowExtraButton(Dialogs::PauseSettings, [self] {
        // The callback given to the settings panel runs this method again, which brings the pause
        // panel back.
        SettingsPanel::Show([self] {
            if (auto* p = self.Get()) p->OnPauseBtnClick();
        });
    });
}

void PlayerController::SetMissonCanvasActive(bool isActive) {
    if (auto* c = _canvas.Get()) c->SetActive(isActive);
}

void PlayerController::AdAutoPopup() {
    AdManager::ShowNative();
}

void PlayerController::FixedUpdate(float dt) {
    PhysicsStep(dt);
}

void PlayerController::PhysicsStep(float dt) {
    // Nothing here stops this clock at the win, which is why WashRay takes the mission's time at
    // that moment.
    _seconds += dt;
    if (auto* t = _timer.Get()) t->SetText(cleaning::ClockLabel(_seconds));

    auto* shell = GameShell::Current();
    if (_isMove) {
        Move(dt);
        // Starts the sound once per walk; without the flag it would be started anew at every step.
        if (!_isPlayingFootStepAudio) {
            if (shell) shell->PlayFootAudio();
            _isPlayingFootStepAudio = true;
        }
    } else {
        _isPlayingFootStepAudio = false;
        if (shell) shell->StopFootAudio();
    }

    // The timer call stands on the left of && so that it advances at every step, spraying or not.
    // Swapped round, it would stand still while the trigger is up.
    if (cleaning::AdvanceSprayTimer(_time, dt) && _isSpraying) DrawRay(_angle);

    ShowHint(dt);
}

void PlayerController::Move(float dt) {
    auto* cc = _characterController.Get();
    if (!cc) return;
    glm::vec3 walk =
        GetTransform().Rotation() * Dir() * dt * static_cast<float>(Constants::PlayerMoveSpeed);
    cc->Move(walk);
    // The walk is turned by the player's whole rotation, pitch included, so looking up tilts it
    // off the ground. This separate move, one unit down at each step, brings the player back to
    // it.
    cc->Move({0.0f, -1.0f, 0.0f});
}

void PlayerController::DrawRay(float angle) {
    if (_lineCount < 1) return;
    auto* sp = _sprayPos.Get();
    if (!sp) return;
    auto& me = GetTransform();
    // Turning about the up axis spreads the fan sideways; about the right axis it spreads up and
    // down.
    glm::vec3 axis = _isVertical ? me.Right() : me.Up();
    glm::vec3 origin = sp->Position();
    // The fan's stamps go up together, one upload of their changed rectangle per tick.
    engine::Texture* stamped = nullptr;
    cleaning::FanDirections(sp->Forward(), axis, angle, _lineCount, _fan);
    // The rays that stamp all return the mask of the same surface, so keeping the last one is
    // enough for a single upload.
    for (std::size_t i = 0; i < _fan.size(); ++i)
        if (auto* mask = WashRay(origin, _fan[i])) stamped = mask;
    if (stamped) stamped->Upload();
}

void PlayerController::CheckRay(glm::vec3 origin, glm::vec3 direction) {
    // A single ray has no fan to wait for, so it uploads its own stamp.
    if (auto* mask = WashRay(origin, direction)) mask->Upload();
}

// Follows one ray from the nozzle to the mask: smoke at the hit, progress, win, stamp. It returns
// the mask when the caller still has to upload it, and null when the ray hit nothing, the surface
// has no mask, the texel is too near the last one or the mission is already won.
engine::Texture* PlayerController::WashRay(glm::vec3 origin, glm::vec3 direction) {
    auto* world = engine::PhysicsWorld::TryCurrent();
    if (!world) return nullptr;
    auto hit = world->Raycast(origin, direction, RayReach);
    if (!hit) return nullptr;

    auto& pool = ObjectPool::GetInstance();
    auto& rng = engine::Engine::Current().GetRandom();
    float rx = rng.Range(0.0f, 0.1f);
    float ry = rng.Range(0.0f, 0.1f);
    float rz = rng.Range(0.0f, 0.1f);
    // Lifted 0.02 along the normal, off the surface, then shifted by up to 0.1 on each axis so
    // that repeated puffs do not pile up on one point. The smoke comes before the mask checks, so
    // whatever the ray hits gets it, dirty or not.
    glm::vec3 at = hit->point + 0.02f * hit->normal + glm::vec3(rx, ry, rz);
    glm::quat facing = engine::LookRotation(hit->normal);
    pool.SpawnObject(Constants::PathSmokeParticlePrefab, at, facing);
    pool.SpawnObject(Constants::PathSmokeParticlePrefab_2, at, facing);

    auto* cm = _cm.Get();
    if (!cm || !cm->DirtMaskTexture()) return nullptr;
    auto& mask = *cm->DirtMaskTexture();
    glm::ivec2 texel = cleaning::TexelOf(hit->textureCoord, mask.Width(), mask.Height());
    // The last position is shared by all rays, so each ray of a fan is measured against the one
    // that stamped before it. A gun held still on one spot adds no stamps from a single ray and
    // skips the dirt count as well.
    if (!cleaning::FarEnough(texel, lastPaintPixelPosition)) return nullptr;
    lastPaintPixelPosition = texel;

    auto* shell = GameShell::Current();
    int mission = shell ? shell->State().MissionIndex() : 0;
    int rate = Constants::MissonRate[static_cast<std::size_t>(mission)];
    // Read before this ray's own stamp, so the percentage shown trails the mask by one stamp.
    SetProgress(cleaning::RemainingPercent(cm->DirtAmount(), cm->DirtAmountTotal(), rate));

    // Tested before the flag is set below, so the winning ray still gets its stamp and later ones
    // stop here.
    if (_isWin) return nullptr;
    if (_remaining <= 0) {
        _isWin = true;
        cm->CleanAllDirt();
        // Whole seconds, cut and not rounded: 83.9 is stored as 83.
        int seconds = static_cast<int>(_seconds);
        if (shell) shell->State().SetMissionTime(seconds);
        if (auto* v = _victoryParticle.Get()) v->Play();
        // Stands the player still until a new direction is set.
        _isMove = false;
        if (shell) shell->PlayWinAudio();
        engine::Trace::Emit("win", {{"mission", mission}, {"seconds", seconds}});
    }
    if (_dirtBrush) {
        // Stamps of a fan go up together while their bounding rectangle stays close to
        // what they changed; one far from the others (another piece of the atlas) sends
        // what is waiting first, so no upload carries the mask between them.
        const int bw = _dirtBrush->Width(), bh = _dirtBrush->Height();
        // The brush is centred on the texel: 64 wide at x = 100, it covers 68 to 131. Near the
        // mask's border the rectangle can start below zero.
        const engine::TexelRect next{texel.x - bw / 2, texel.y - bh / 2, bw, bh};
        // Must come before the stamp, which would already have added its own area to the waiting
        // rectangle.
        if (!cleaning::WorthSendingTogether(mask.Dirty(), next)) mask.Upload();
        cm->Stamp(*_dirtBrush, texel.x, texel.y);
    }
    return &mask;
}

void PlayerController::SetProgress(int remaining) {
    bool changed = remaining != _remaining;
    _remaining = remaining;
    // The bar takes a share from 0 to 1, so 45 percent becomes 0.45.
    if (auto* img = _cleanRateImg.Get()) img->SetFillAmount(static_cast<float>(remaining) / 100.0f);
    if (auto* txt = _missionProgressTxt.Get()) txt->SetText(std::to_string(remaining) + "%");
    // The labels are written on every call, but the trace gets a line only when the number
    // differs.
    if (changed) engine::Trace::Emit("progress", {{"remaining", remaining}});
}

void PlayerController::ShowHint(float dt) {
    if (!isShowHint) return;
    auto* cm = _cm.Get();
    auto* m = cm ? cm->GetMaterial() : nullptr;
    // The end of a hint: glow back at 1 and three pulses loaded for the next press.
    if (hintTime <= 0.0f) {
        value = 1.0f;
        if (m) m->SetFloat("_Value", 1.0f);
        hintTime = 3.0f;
        isShowHint = false;
        return;
    }
    // The level swings between 1 and 6 at 10 a second, so a pulse takes about half a second up and
    // half a second down. Each return below 1 uses up one unit of hintTime, so a full 3 lasts
    // about three seconds.
    value += isReverse ? -10.0f * dt : 10.0f * dt;
    if (value > 6.0f) isReverse = true;
    if (value < 1.0f) {
        isReverse = false;
        hintTime -= 1.0f;
    }
    if (m) m->SetFloat("_Value", value);
}

void PlayerController::OnHintBtnClick() {
    if (auto* shell = GameShell::Current())
        shell->PlayUIAudio(Constants::PathAudio_BtnClick, false);
    // Pressing again during a hint changes nothing, as the pulses left are not refilled.
    isShowHint = true;
}

// Gun and nozzles.

void PlayerController::InitWaterGun(int index) {
    _isWin = false;
    if (auto* old = _waterGun.Get()) engine::GameObject::Destroy(old->GetGameObject());
    _waterGun = {};
    auto* shell = GameShell::Current();
    if (!shell) return;
    // Stored before the template is loaded, so the choice stands even if loading fails.
    shell->State().SetWaterGunIndex(index);
    auto* gun = shell->LoadPrefab(Constants::GunPrefabPath(index), true);
    if (!gun) {
        engine::Log::Error("no template for water gun " + std::to_string(index));
        return;
    }
    auto* gunPos = GetGameObject()->FindChild("Main Camera/GunPos");
    // Without the mount under the camera the gun hangs on the player itself.
    gun->SetParent(gunPos ? gunPos : GetGameObject(), true);
    std::string name = gun->Name();
    // Cuts the name at its first bracket, so "Gun(Clone)" would become "Gun".
    if (auto cut = name.find('('); cut != std::string::npos) gun->SetName(name.substr(0, cut));
    gun->GetTransform().SetLocalPosition({0, 0, 0});
    gun->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    auto* wg = gun->GetComponent<WaterGun>();
    if (!wg) {
        engine::Log::Error("water gun " + std::to_string(index) + " has no WaterGun component");
        return;
    }
    _waterGun = engine::Handle<WaterGun>(wg);
    // Needs _waterGun to be set already, as it is through that handle that the new gun is put on
    // the straight jet.
    SprayAngle_1();
    _sprayPos = wg->_sprayPos;
}

void PlayerController::InitNozzleBtns() {
    _nozzleIndex = 0;
    auto* shell = GameShell::Current();
    auto* parent = _nozzleBtnsTrans.Get();
    // Without a shell or a parent the loop does not run and the mission goes on without nozzle
    // buttons.
    for (int index = 0; index < 4 && shell && parent; ++index) {
        auto* go = shell->LoadPrefab(Constants::PathNozzlePrefab, false);
        if (!go) {
            engine::Log::Error("the nozzle button template is missing");
            break;
        }
        go->SetParent(parent->GetGameObject(), false);
        go->GetTransform().SetLocalScale({1, 1, 1});
        auto* btn = go->GetComponent<NozzleBtn>();
        if (!btn) btn = go->AddComponent<NozzleBtn>();
        // Buttons 0 and 1 start open, 2 and 3 locked. Init has to precede Set, which draws on the
        // image found there.
        btn->Init(index < 2);
        engine::Handle<PlayerController> self(this);
        btn->Set(index, [self](int i) {
            if (auto* p = self.Get()) p->OnNozzleBtnClick(i);
        });
        _nozzleBtns.emplace_back(btn);
    }
    // Done after the loop, once all the buttons exist, so that each one compares itself with the
    // chosen index.
    for (auto& b : _nozzleBtns)
        if (auto* n = b.Get()) n->SetSelect(_nozzleIndex);
}

void PlayerController::OnNozzleBtnClick(int index) {
    if (auto* shell = GameShell::Current())
        shell->PlayUIAudio(Constants::PathAudio_BtnClick_1, false);
    _nozzleIndex = index;
    switch (index) {
        case 0:
            SprayAngle_1();
            break;
        case 1:
            SprayAngle_2();
            break;
        case 2:
            SprayAngle_3();
            break;
        case 3:
            SprayAngle_4();
            break;
        default:
            break;
    }
    for (auto& b : _nozzleBtns)
        if (auto* n = b.Get()) n->SetSelect(_nozzleIndex);
}

// Besides the straight jet this is the start state of a new gun, so it also lays the nozzle level.
// The three wider settings leave _isVertical alone: a fan turned upright at 10 degrees stays
// upright at 20. In all four, _angle steers the rays and the gun's own setting its spray, so the
// two must be changed together.
void PlayerController::SprayAngle_1() {
    _angle = 0.0f;
    _isVertical = false;
    _sprayAudio = std::string(Constants::PathAudio_A);
    if (auto* g = _waterGun.Get()) {
        g->RotateNozzle(false);
        g->_sprayAngle = WaterGun::SprayAngle::Angle_0;
        g->ResetSprayRotate();
    }
}

void PlayerController::SprayAngle_2() {
    _angle = 10.0f;
    // Read when a spray starts, so a nozzle changed in the middle of one is heard from the next
    // press.
    _sprayAudio = std::string(Constants::PathAudio_B);
    if (auto* g = _waterGun.Get()) g->SetSprayType(WaterGun::SprayAngle::Angle_10);
}

void PlayerController::SprayAngle_3() {
    _angle = 20.0f;
    _sprayAudio = std::string(Constants::PathAudio_C);
    if (auto* g = _waterGun.Get()) g->SetSprayType(WaterGun::SprayAngle::Angle_20);
}

void PlayerController::SprayAngle_4() {
    _angle = 30.0f;
    _sprayAudio = std::string(Constants::PathAudio_D);
    if (auto* g = _waterGun.Get()) g->SetSprayType(WaterGun::SprayAngle::Angle_30);
}

void PlayerController::RotateNozzle() {
    if (auto* shell = GameShell::Current()) shell->PlayUIAudio(Constants::PathAudio_Nozzle, false);
    // A straight jet has no fan to turn; the click is still heard.
    if (_angle == 0.0f) return;
    _isVertical = !_isVertical;
    if (auto* g = _waterGun.Get()) g->RotateNozzle(_isVertical);
}

void PlayerController::OnSprayButtonDown(const engine::ui::PointerEventData& baseData) {
    if (auto* shell = GameShell::Current()) shell->PlayAudio(_sprayAudio, true);
    _isSpraying = true;
    if (auto* g = _waterGun.Get()) g->SetSprayActive(true);
    // The press sets the look's start point, or the first drag would jump by the distance from an
    // older touch.
    if (auto* j = _joystick.Get()) j->OnLookClickDown(baseData);
}

// Merges the sources that can hold the trigger, each with its own bit in _sprayHands. When
// holding, the first hand down starts the spray and the last one up stops it, so letting go of one
// while another still presses does not cut the water. With sprayToggle on, each press flips the
// spray and releases are ignored.
void PlayerController::HoldSpray(SprayHand hand, bool down,
                                 const engine::ui::PointerEventData& at) {
    const int bit = static_cast<int>(hand);
    if (Settings::Current().sprayToggle) {
        if (!down) return;
        // Cleared so that a switch back to holding does not begin with a hand counted as down.
        _sprayHands = 0;
        if (_isSpraying) {
            OnSprayButtonUp();
            // A press on the button still starts a look drag.
            if (auto* j = _joystick.Get()) j->OnLookClickDown(at);
        } else {
            OnSprayButtonDown(at);
        }
        return;
    }
    const int before = _sprayHands;
    _sprayHands = down ? (_sprayHands | bit) : (_sprayHands & ~bit);
    if (down && before == 0) {
        OnSprayButtonDown(at);
    } else if (down && hand == SprayHand::Touch) {
        // The water already runs from another hand, so only the look's start point moves and the
        // sound is not restarted.
        if (auto* j = _joystick.Get()) j->OnLookClickDown(at);
    } else if (!down && before != 0 && _sprayHands == 0) {
        OnSprayButtonUp();
    }
}

void PlayerController::OnSprayButtonUp() {
    // Also forgets hands still down, so their later release finds none held and does nothing.
    _sprayHands = 0;
    if (auto* shell = GameShell::Current()) shell->StopAudio();
    _isSpraying = false;
    if (auto* g = _waterGun.Get()) g->SetSprayActive(false);
}

void PlayerController::OnSprayButtonDrag(const engine::ui::PointerEventData& baseData) {
    // Same path as the look area, so finger and mouse turn the view at the same rates on the
    // button.
    if (auto* j = _joystick.Get()) j->OnLookAreaDrag(baseData);
}

}  // namespace game
