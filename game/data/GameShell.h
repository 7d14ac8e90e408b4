#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "game/data/Enums.h"

namespace engine {
class Component;
class GameObject;
struct Sprite;
}  // namespace engine

namespace game {

class GameState;

// What the one modal dialog shows: a title, a message and up to two buttons. A button
// whose caption is empty is hidden; an absent action only closes the dialog.
struct TipRequest {
    std::string title;
    std::string content;
    std::function<void()> action1;
    std::function<void()> action2;
    std::string button1Str;
    std::string button2Str;
};

// What the data, the panels and the mission may ask of the shell around them, without
// knowing it: the panel states, scene flow, the template and sprite caches, the five
// sound channels, the money bar, the dialog and the end of the run. The shell's game
// manager implements it and registers itself when it starts; everything below the shell
// reaches it through Current().
//
//   caller layer            may use
//   data (wallet, catalogues)  RefreshMoney, ShowTip, LoadSceneAsync, LoadPrefab
//   ui, guide               all of it
//   gameplay                all of it
class GameShell {
  public:
    virtual ~GameShell() = default;

    // The running shell, or nullptr before its game manager starts and after it is gone.
    static GameShell* Current();

    // The run's game state (coins, gun, mission, catalogues).
    virtual GameState& State() = 0;

    virtual PanelState GetPanelState() const = 0;
    virtual void SetPanelState(PanelState state) = 0;
    // Scene flow by name: "Main" starts the selected mission, "Start" (or any other name)
    // shows the main menu over whatever is loaded.
    virtual void LoadScene(std::string_view sceneName) = 0;
    // Loads a scene asynchronously behind the loading bar.
    virtual void LoadSceneAsync(std::string_view sceneName) = 0;

    // A new top-level object from the template at `path`, or nullptr; with `cache` the
    // template (or its absence) is remembered.
    virtual engine::GameObject* LoadPrefab(std::string_view path, bool cache) = 0;
    // The sprite at `path` (shared), or nullptr; `cache` as for LoadPrefab.
    virtual std::shared_ptr<engine::Sprite> LoadSprite(std::string_view path, bool cache) = 0;

    virtual void PlayAudio(std::string_view path, bool isLoop) = 0;
    virtual void PlayUIAudio(std::string_view path, bool isLoop) = 0;
    virtual void PlayBtnClickAudio() = 0;
    virtual void PlayBGAudio() = 0;
    virtual void StopBGAudio() = 0;
    virtual void PlayFootAudio() = 0;
    virtual void StopFootAudio() = 0;
    virtual void PlayWinAudio() = 0;
    virtual void StopAudio() = 0;

    // Shows the balance on the money bar; nothing when there is no bar.
    virtual void RefreshMoney() = 0;
    // Opens the modal dialog.
    virtual void ShowTip(const TipRequest& request) = 0;
    // Ends the application; nothing needs saving (every stored value is written through).
    virtual void Quit() = 0;

  protected:
    // Registers `owner` (the component implementing this) as the running shell. It reads
    // as gone once the component is destroyed.
    static void Register(engine::Component& owner);
    // Forgets the running shell (for a fresh run in the same process).
    static void Unregister();
};

}  // namespace game
