/*
 * Drives the game through its own controls, one decision per Step(). A Step first finishes the
 * finger gesture already under way, then Look() sorts what is on screen into one Screen value, and
 * that value picks the handler: the Washer during a mission, the On... methods in the menus.
 * Handlers tap and return without waiting for a result; the next Step looks again, so a tap that
 * did nothing is simply repeated. Two time limits end a run that makes no progress, and Fail()
 * makes the failure final.
 */
#include "app/autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/autoplay/Washer.h"
#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Constants.h"
#include "game/data/Enums.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/gameplay/PlayerController.h"
#include "game/guide/GuideBase.h"
#include "game/guide/GuidePanel.h"
#include "game/services/ObjectPool.h"
#include "game/ui/MissionButton.h"
#include "game/ui/TipPanel.h"
#include "game/ui/WinPanel.h"

namespace app::autoplay {

namespace {

// Taps and swipes use separate finger ids, so each can be lifted without touching the other.
constexpr int TapFinger = 43;
constexpr int SwipeFinger = 44;
// A swipe moves over this long and then holds still for a moment before it lifts.
constexpr double SwipeMove = 0.6, SwipeHold = 0.2;
// A player's pause between two taps, and how long a screen shows before the first tap, so
// every pop-in has run.
constexpr double TapPause = 0.4;
// Counted from the last change of screen, whereas the pause above counts from the last tap; Step()
// waits for both.
constexpr double Settle = 0.9;
// After the last reward row has appeared, a moment to read it.
constexpr double ReadRewards = 0.5;

engine::GameObject* Find(const char* path) {
    return ScriptRunner::FindByPathSuffix(path);
}

// Stricter than Find(): the object must also have a centre on the screen, which is what a tap
// needs.
bool Shows(const char* path) {
    auto* go = Find(path);
    return go && ScriptRunner::ScreenCentre(*go);
}

// Without a shell the state reads as the main menu; Look() still asks for the start button before
// it believes that.
game::PanelState PanelStateNow() {
    auto* shell = game::GameShell::Current();
    return shell ? shell->GetPanelState() : game::PanelState::MainMenu;
}

int SelectedMission() {
    auto* shell = game::GameShell::Current();
    return shell ? shell->State().MissionIndex() : 0;
}

bool GuideShowing() {
    auto* go = Find("GuideCanvas/GuidePanel");
    auto* guide = go ? go->GetComponent<game::GuidePanel>() : nullptr;
    if (!guide) return false;
    // The panel can exist with no step open, so only a mask that is active in the hierarchy
    // counts.
    for (const auto& mask : guide->Guides())
        if (auto* m = mask.Get(); m && m->GetGameObject()->ActiveInHierarchy()) return true;
    return false;
}

// The free-trial offer, made at run time under the menus' canvas.
engine::GameObject* OfferMask() {
    if (auto* go = Find("FreeUsePanel(Clone)/Mask")) return go;
    return Find("FreeUsePanel/Mask");
}

// The name of the gun model in hand (its object under the camera's gun holder).
std::string GunInHand(game::PlayerController& pc) {
    auto* gunPos = pc.GetGameObject()->FindChild("Main Camera/GunPos");
    if (!gunPos) return {};
    // A model already marked for destruction may still hang under the holder, so it is passed over
    // in favour of the live one.
    for (std::size_t i = 0; i < gunPos->ChildCount(); ++i)
        if (auto* c = gunPos->Child(i); c && !c->IsDestroying()) return c->Name();
    return {};
}

// Streamed rather than std::to_string, so 600.0 reads "600" and not "600.000000".
std::string Seconds(double s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// Every object of the loaded scenes, inactive ones included.
std::size_t ObjectsAlive() {
    // A std::function, because the lambda has to call itself by name to go down the tree. Each
    // object counts as one plus its descendants.
    std::function<std::size_t(const engine::GameObject&)> count =
        [&](const engine::GameObject& go) -> std::size_t {
        std::size_t n = 1;
        for (std::size_t i = 0; i < go.ChildCount(); ++i) n += count(*go.Child(i));
        return n;
    };
    std::size_t n = 0;
    for (auto* scene : engine::Engine::Current().Scenes().LoadedScenes())
        for (auto& root : scene->Roots()) n += count(*root);
    return n;
}

}  // namespace

const char* Autoplay::Name(Screen s) {
    switch (s) {
        case Screen::None: return "loading screen";
        case Screen::Privacy: return "privacy terms";
        case Screen::Tip: return "dialog";
        case Screen::Offer: return "free-trial offer";
        case Screen::Guide: return "guide";
        case Screen::Dialog: return "customer's dialog";
        case Screen::Washing: return "mission";
        case Screen::Won: return "victory effect";
        case Screen::WinPanel: return "win panel";
        case Screen::MainMenu: return "main menu";
        case Screen::Shop: return "shop";
        case Screen::MissionList: return "mission list";
    }
    return "?";
}

// Both references are kept and the destructor still uses the input, so engine and input must
// outlive this object.
Autoplay::Autoplay(engine::Engine& engine, engine::SyntheticInput& input, int missions,
                   Choices choices)
    : _engine(engine),
      _input(input),
      _washer(std::make_unique<Washer>(engine, input)),
      _missions(missions),
      _gun(choices.gun),
      _missionLimit(choices.missionLimit),
      _nextMission(choices.firstMission) {}

// Leaves none of the bot's fingers pressed. IsDown() is asked first because a finger may have been
// lifted elsewhere already.
Autoplay::~Autoplay() {
    _washer->Release();
    LiftTap();
    if (_swipe && _input.IsDown(SwipeFinger)) _input.PointerUp(SwipeFinger);
}

// A refused press leaves _swipe empty, so the next Step goes on as usual and the mission list can
// try again.
void Autoplay::StartSwipe(glm::vec2 from, float dx) {
    if (!_input.PointerDown(SwipeFinger, from)) return;
    _swipe = Swipe{from, dx, _engine.GetTime().time};
}

void Autoplay::StepSwipe(double now) {
    const double t = now - _swipe->start;
    // Capped at 1 so the finger rests at the end point during the hold. With dx = -400, 0.3 s
    // gives share 0.5 and 200 px to the left; from 0.6 s to 0.8 s it stays at 400 px.
    const float share = static_cast<float>(std::min(t / SwipeMove, 1.0));
    const glm::vec2 at = _swipe->from + glm::vec2(_swipe->dx * share, 0.0f);
    if (t < SwipeMove + SwipeHold) {
        _input.PointerMove(SwipeFinger, at);
        return;
    }
    _input.PointerUp(SwipeFinger, at);
    _swipe.reset();
    _nextTap = now + TapPause;
}

// A non-empty _error is what marks the run as failed: every later Step() returns false at once.
// Returns false itself so that callers can write "return Fail(...)".
bool Autoplay::Fail(const std::string& why) {
    _error = why;
    engine::Log::Error("autoplay: " + why);
    _washer->Release();
    LiftTap();
    return false;
}

// The flag is cleared even when the finger is already up, so a tap cannot stay pending.
void Autoplay::LiftTap() {
    if (_tapDown && _input.IsDown(TapFinger)) _input.PointerUp(TapFinger);
    _tapDown = false;
}

// Only presses; the next Step() lifts the finger, so the game gets a frame with it down. The pause
// starts only if the press was accepted.
bool Autoplay::TapAt(float x, float y) {
    if (!_input.PointerDown(TapFinger, {x, y})) return false;
    _tapDown = true;
    _nextTap = _engine.GetTime().time + TapPause;
    return true;
}

bool Autoplay::Tap(const char* path) {
    auto* go = Find(path);
    auto at = go ? ScriptRunner::ScreenCentre(*go) : std::nullopt;
    if (!at) return false;
    return TapAt(at->x, at->y);
}

// The order matters: terms, tip and offer are tested whatever the panel state is, since they can
// cover a screen whose state has not changed. The menus also need their main control visible, so a
// panel that is still opening reads as None.
Autoplay::Screen Autoplay::Look() const {
    if (Shows("Buttons/AgreeButton")) return Screen::Privacy;
    if (auto* tip = game::TipPanel::Instance.Get(); tip && tip->IsShowing()) return Screen::Tip;
    if (OfferMask()) return Screen::Offer;
    auto state = PanelStateNow();
    auto* pc = game::PlayerController::Instance.Get();
    if (state == game::PanelState::Mission && pc) {
        if (GuideShowing()) return Screen::Guide;
        if (Find("GuideCanvas/DialogPanel")) return Screen::Dialog;
        return pc->Won() ? Screen::Won : Screen::Washing;
    }
    if (state == game::PanelState::Win && Shows("Buttons/NextButton")) return Screen::WinPanel;
    if (state == game::PanelState::MainMenu && Shows("StartPanel/StartButton"))
        return Screen::MainMenu;
    if (state == game::PanelState::Store && Shows("SelectEquipPanel/EquipButton"))
        return Screen::Shop;
    if (state == game::PanelState::LevelSelections && Shows("SelectMissionPanel/PlayButton"))
        return Screen::MissionList;
    return Screen::None;
}

bool Autoplay::Step(float dt) {
    if (!_error.empty()) return false;
    const double now = _engine.GetTime().time;
    // Comes before every early return below, so no tap is held longer than one Step.
    if (_tapDown) LiftTap();
    // A swipe owns the Step until it lifts; looking or tapping meanwhile would disturb the drag.
    if (_swipe) {
        StepSwipe(now);
        return true;
    }
    if (Done()) {
        _washer->Release();
        return true;
    }

    const Screen screen = Look();
    // Restarts the settle and stuck clocks and forgets a half-made shop choice. Any screen but the
    // mission also takes the washer's fingers off, since its Step() no longer runs there.
    if (screen != _screen) {
        _screen = screen;
        _screenSince = now;
        _chosen = false;
        if (screen != Screen::Washing) _washer->Release();
    }

    // The bot's mission clock: from the first frame a new mission scene shows.
    auto* pc = game::PlayerController::Instance.Get();
    // A different controller object means a new mission. The number is stored now because the win
    // panel works out the next mission from it, and clearing _countedWin lets the new win count.
    if (pc && pc != _pc.Get()) {
        _pc = engine::Handle<game::PlayerController>(pc);
        _missionStart = now;
        _mission = SelectedMission();
        _countedWin = false;
    }
    // Tested before the switch, so time spent in the guide and the customer's dialog counts
    // towards the limit too.
    if (pc && !pc->Won() && now - _missionStart > _missionLimit)
        return Fail("mission " + std::to_string(_mission) + " was not won within " +
                    Seconds(_missionLimit) + " s of game time (" +
                    std::to_string(pc->Remaining()) + " % of the dirt left)");

    switch (screen) {
        case Screen::Washing:
            // True only in the Step that set _screenSince to now, so the trace is written once
            // each time washing begins or resumes.
            if (now - _screenSince < 1e-9) {
                engine::Trace::Emit("autoplay", {{"step", "wash"},
                                                 {"mission", _mission},
                                                 {"gun", GunInHand(*pc)}});
            }
            _washer->Step(dt);
            return true;
        case Screen::Won:
        case Screen::Dialog:
            return true;  // the victory effect and the customer take their time
        case Screen::Tip: {
            auto* tip = game::TipPanel::Instance.Get();
            auto* title = tip ? tip->titleText.Get() : nullptr;
            return Fail("the dialog \"" + (title ? title->GetText() : std::string()) +
                        "\" opened in the menu state " +
                        std::string(game::ToString(PanelStateNow())));
        }
        default:
            break;
    }
    // None is included, so a load that never ends also fails here. The customer's dialog has
    // returned above and is bounded by the mission limit instead.
    if (screen != Screen::Washing && now - _screenSince > StuckLimit)
        return Fail(std::string("stuck on the ") + Name(screen) + " for " +
                    std::to_string(static_cast<int>(StuckLimit)) + " s of game time");
    if (now < _nextTap || now - _screenSince < Settle) return true;
    return OnMenu(screen, now);
}

bool Autoplay::OnMenu(Screen screen, double now) {
    switch (screen) {
        case Screen::Privacy:
            Tap("Buttons/AgreeButton");
            return true;
        case Screen::Offer: {
            // The dim beside the box declines; its centre is under the box.
            auto* mask = OfferMask();
            auto* rt = mask ? dynamic_cast<engine::ui::RectTransform*>(&mask->GetTransform())
                            : nullptr;
            if (!rt) return true;
            auto c = rt->GetWorldCorners();
            // Corners 0 and 2 are opposite: for (0, 0) and (1920, 1080) the tap lands at about
            // (154, 540), near one side at mid-height.
            TapAt(c[0].x + 0.08f * (c[2].x - c[0].x), c[0].y + 0.5f * (c[2].y - c[0].y));
            return true;
        }
        case Screen::Guide:
            // Anywhere on the dim but the highlighted control moves the guide on; the clock
            // is never a step's target.
            Tap("TopBar/Timer");
            return true;
        case Screen::WinPanel: return OnWinPanel();
        case Screen::MainMenu:
            Tap("StartPanel/StartButton");
            return true;
        case Screen::Shop: return OnShop();
        case Screen::MissionList: return OnMissionList();
        default:
            (void)now;
            return true;
    }
}

// Takes two rounds, one tap each: select the gun, then press the action button. _chosen remembers
// which is due.
bool Autoplay::OnShop() {
    const int gun = _gun.value_or(0);
    if (!_chosen) {
        const std::string path = "Equips/Gun" + std::to_string(gun);
        if (!Tap(path.c_str()))
            return Fail("gun " + std::to_string(gun) + " is not in the shop");
        _chosen = true;
        return true;
    }
    // Buys a gun not owned yet (the shop stays: the next round equips it), else equips it.
    Tap("SelectEquipPanel/EquipButton");
    // Starts over with the selection if the shop is still open, which gives a bought gun its
    // second press.
    _chosen = false;
    return true;
}

// Without a wanted mission, want equals the current selection and play is pressed directly.
// Otherwise the button is tapped and a later round, seeing the selection changed, presses play.
bool Autoplay::OnMissionList() {
    const int want = _nextMission.value_or(SelectedMission());
    if (SelectedMission() != want) {
        auto* content = Find("Viewport/Content");
        for (std::size_t i = 0; content && i < content->ChildCount(); ++i) {
            auto* button = content->Child(i)->GetComponent<game::MissionButton>();
            if (!button || button->Index() != want) continue;
            auto at = ScriptRunner::ScreenCentre(*content->Child(i));
            if (!at) break;
            // Off to a side: swipe the row the other way, a share of the screen at a time.
            const float width = _engine.GetInput().ScreenSize().x;
            // On a 1920 px screen a button at x = 1800 is 840 off centre, beyond the 576 allowed,
            // so the swipe goes from 960 by -768, the clamped distance, to 192.
            const float off = at->x - 0.5f * width;
            if (std::abs(off) > 0.3f * width) {
                if (++_swipes > MostSwipes)
                    return Fail("mission " + std::to_string(want) +
                                "'s button stays off the screen");
                StartSwipe({0.5f * width, at->y},
                           -std::clamp(off, -0.4f * width, 0.4f * width));
                return true;
            }
            // The count covers one search only, so the next mission gets its full number of
            // swipes.
            _swipes = 0;
            TapAt(at->x, at->y);
            return true;
        }
        return Fail("mission " + std::to_string(want) + " is not in the mission list");
    }
    Tap("SelectMissionPanel/PlayButton");
    return true;
}

bool Autoplay::OnWinPanel() {
    auto* panel = game::WinPanel::Instance.Get();
    // The rows appear over time; until all are listed the win is neither counted nor left.
    if (!panel || panel->Rows().size() < game::WinPanel::RowTitles.size()) return true;
    const double now = _engine.GetTime().time;
    // The first round with full rows only counts and reports the win. Later rounds tap, and may
    // repeat the tap without counting again. If this win was the last one wanted, Step() stops at
    // Done() and no button is pressed.
    if (!_countedWin) {
        _countedWin = true;
        _nextTap = now + ReadRewards;
        ++_wins;
        const double seconds = now - _missionStart;
        engine::Log::Info("autoplay: mission " + std::to_string(_mission) + " won (" +
                          std::to_string(_wins) + " of " + std::to_string(_missions) + ", " +
                          std::to_string(static_cast<int>(seconds)) + " s with the panel)");
        // What a long run watches for growth: the scenes' objects and the pool's idle ones.
        engine::Trace::Emit("autoplay", {{"step", "won"},
                                         {"mission", _mission},
                                         {"wins", _wins},
                                         {"objects", ObjectsAlive()},
                                         {"pooled", game::ObjectPool::GetInstance().IdleTotal()}});
        return true;
    }
    const int last = game::Constants::MissionCount - 1;
    // Wraps around: with 10 missions, 3 leads to 4 and 9 leads to 0. OnMissionList() uses the
    // value when the way leads through the list.
    _nextMission = _mission >= last ? 0 : _mission + 1;
    // Next opens and loads the following mission; after the last, the main menu leads
    // back to the list and the first mission.
    Tap(_mission >= last ? "Buttons/MainMenuButton" : "Buttons/NextButton");
    return true;
}

}  // namespace app::autoplay
