#pragma once

#include <glm/vec2.hpp>
#include <memory>

#include "engine/core/Object.h"
#include <optional>
#include <string>

namespace engine {
class Engine;
class SyntheticInput;
}  // namespace engine

namespace game {
class PlayerController;
}

namespace app::autoplay {

class Washer;

// Plays missions as a player would until `missions` are won: the privacy terms and the
// menus from the health screen (start, shop, equip, mission list, play), the mission's
// opening (taps through the guide, waits out the dialog, declines the free trial), the
// washing, and the win panel's next button. After the last mission it goes back through
// the main menu and picks the first mission again, so every mission comes in turn. Call
// Step() once before each frame; it only reads the game to decide and acts through the
// same fingers a player has.
//
//   screen (first that shows wins)    what the bot does
//   privacy terms                     taps agree
//   the tip dialog                    fails: nothing the bot does should open one
//   free-trial offer                  taps the dim beside the box (declines)
//   guide mask                        taps the dim away from the highlighted control
//   customer's dialog                 waits
//   mission, not won                  washes (Washer)
//   win panel, rows listed            counts the win; next (main menu after the last)
//   main menu                         start
//   shop                              selects the gun, then buys / equips it
//   mission list                      selects the mission in turn, then play
class Autoplay {
  public:
    // A mission not won within this much game time fails the run (unless told otherwise);
    // so does a menu the bot cannot get past.
    static constexpr double MissionLimit = 600.0;
    static constexpr double StuckLimit = 120.0;

    struct Choices {
        // The gun to buy (when not owned) and equip in the shop; none keeps gun 0.
        std::optional<int> gun;
        // The mission to pick in the list the first time; none plays the one selected.
        std::optional<int> firstMission;
        // Game seconds a mission may take from its scene loading to the win.
        double missionLimit = MissionLimit;
    };
    Autoplay(engine::Engine& engine, engine::SyntheticInput& input, int missions,
             Choices choices);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // False once the run failed (Error() says why).
    bool Step(float dt);
    bool Done() const { return _wins >= _missions; }
    int Wins() const { return _wins; }
    const std::string& Error() const { return _error; }

  private:
    enum class Screen {
        None,
        Privacy,
        Tip,
        Offer,
        Guide,
        Dialog,
        Washing,
        Won,
        WinPanel,
        MainMenu,
        Shop,
        MissionList
    };
    static const char* Name(Screen s);

    Screen Look() const;
    bool Fail(const std::string& why);
    bool Tap(const char* path);
    bool TapAt(float x, float y);
    void LiftTap();
    // A slow swipe of the mission row that stops before it lifts, so the row does not coast.
    void StartSwipe(glm::vec2 from, float dx);
    void StepSwipe(double now);
    bool OnMenu(Screen screen, double now);
    bool OnShop();
    bool OnMissionList();
    bool OnWinPanel();

    engine::Engine& _engine;
    engine::SyntheticInput& _input;
    std::unique_ptr<Washer> _washer;
    int _missions;
    std::optional<int> _gun;
    double _missionLimit;
    int _wins = 0;
    std::string _error;

    Screen _screen = Screen::None;
    double _screenSince = 0.0;
    double _nextTap = 0.0;
    bool _tapDown = false;
    // The shop and the list each take two taps: the choice, then the action button.
    bool _chosen = false;
    // The mission to play next (from the list), once a win has said which.
    std::optional<int> _nextMission;
    // The mission being played and when it started (its scene loaded).
    engine::Handle<game::PlayerController> _pc;
    int _mission = -1;
    double _missionStart = -1.0;
    bool _countedWin = false;
    struct Swipe {
        glm::vec2 from{0.0f};
        float dx = 0.0f;
        double start = 0.0;
    };
    std::optional<Swipe> _swipe;
    static constexpr int MostSwipes = 20;
    int _swipes = 0;
};

}  // namespace app::autoplay
