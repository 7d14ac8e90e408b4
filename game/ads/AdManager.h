#pragma once

#include <functional>
#include <string>

#include "engine/host/Host.h"
#include "game/ads/AdConfig.h"

namespace game {

// The game's facade for the host's ads: fire-and-forget banner and interstitial requests
// and the build's identity values. Its host handles are fetched lazily, on the first
// banner or interstitial request, and again whenever either is missing.
class AdManager {
  public:
    // Banner and interstitial requests do nothing; ShowVideo grants at once.
    static inline bool TestMode = false;
    static inline std::string Owner = "游戏著作人：";
    static inline std::string License = "登记号：";
    static inline int AgeLimit = 12;
    static inline std::string Company;
    static inline std::string Email = "客服邮箱：";
    static inline int Year = 2024;
    static inline int Month = 1;
    static inline int Day = 1;
    static inline int Hour = 19;

    // Sets the values above (and the private ids) from the build's configuration. Run once
    // at start, before anything reads them.
    static void Configure(const AdConfig& config);
    // The host's player class name, as configured.
    static const std::string& PlayerClass() { return _playerClass; }
    static const std::string& ActivityField() { return _activityField; }

    static void ShowBanner();
    // Requests the host's interstitial ("ChaPing").
    static void ShowNative();
    // A rewarded video whose completion runs `action`. Not used by the game, which asks
    // for videos through AndroidTool; with TestMode it runs `action` at once.
    static void ShowVideo(std::function<void()> action);
    // Ends the application; sends nothing to the host.
    static void Quit();

    static void ShowAndroidKeFu();
    static void ShowAndroidMoreGame();
    static void ShowAndroidPrivacy();
    static void AndroidQuitGame();

  private:
    static void CheckNull();
    static void ShowAndroidBanner();
    static void ShowAndroidNative();
    static void ShowAndroidVideo(std::function<void()> action);
    static void CallHost(const char* method, const std::vector<std::string>& args = {});

    static inline std::string AppId;
    static inline std::string VideoId;
    static inline std::string CustomId;
    static inline std::string BannerId;
    static inline std::string _playerClass = engine::HostSettings{}.playerClass;
    static inline std::string _activityField = engine::HostSettings{}.activityField;
    static inline engine::HostClassRef jc;
    static inline engine::HostObjectRef jo;
    static inline bool _reportedNoHost = false;
};

}  // namespace game
