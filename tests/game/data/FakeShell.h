/*
 * Implements the shell interface for tests of GameState without scenes, assets or sound. The state
 * calls back into the shell that owns it, and the calls a test may want to check are recorded in
 * public members, while the rest do nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "game/data/GameShell.h"
#include "game/data/GameState.h"

namespace game::testkit {

// A shell that owns a GameState and records what the state asks of it.
class FakeShell : public GameShell {
  public:
    // Being declared first, this is built before the members below. Its constructor may keep the
    // reference to the shell but must not call into the lists, which do not exist yet.
    GameState state{*this};
    PanelState panelState = PanelState::MainMenu;
    int moneyRefreshes = 0;
    std::vector<TipRequest> tips;
    std::vector<std::string> asyncLoads;
    std::vector<std::string> prefabLoads;

    GameState& State() override { return state; }
    PanelState GetPanelState() const override { return panelState; }
    void SetPanelState(PanelState s) override { panelState = s; }
    void LoadScene(std::string_view) override {}
    void LoadSceneAsync(std::string_view sceneName) override { asyncLoads.emplace_back(sceneName); }
    // The path is recorded, but the result is always null, so code under test has to cope with a
    // prefab that yields no object.
    engine::GameObject* LoadPrefab(std::string_view path, bool) override {
        prefabLoads.emplace_back(path);
        return nullptr;
    }
    std::shared_ptr<engine::Sprite> LoadSprite(std::string_view, bool) override { return {}; }
    void PlayAudio(std::string_view, bool) override {}
    void PlayUIAudio(std::string_view, bool) override {}
    void PlayBtnClickAudio() override {}
    void PlayBGAudio() override {}
    void StopBGAudio() override {}
    void PlayFootAudio() override {}
    void StopFootAudio() override {}
    void PlayWinAudio() override {}
    void StopAudio() override {}
    void RefreshMoney() override { ++moneyRefreshes; }
    void ShowTip(const TipRequest& request) override { tips.push_back(request); }
    void Quit() override {}
};

}  // namespace game::testkit
