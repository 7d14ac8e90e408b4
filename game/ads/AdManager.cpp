/*
 * Keeps the build's identity values and forwards ad requests to the host activity, all in static
 * state. Configure fills the values and the two names used to find the activity; banner and
 * interstitial requests then resolve the handles through CheckNull and send a method name through
 * CallHost. Videos take another route, through AndroidTool and its own handles.
 */
#include "game/ads/AdManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/ads/AndroidTool.h"

namespace game {

void AdManager::Configure(const AdConfig& config) {
    TestMode = config.testMode;
    Owner = "游戏著作人：" + config.ownerName;
    License = "登记号：" + config.registrationNumber;
    AgeLimit = config.ageLimit;
    Company = config.company;
    Email = "客服邮箱：" + config.email;
    Year = config.year;
    Month = config.month;
    Day = config.day;
    Hour = config.hour;
    AppId = config.appId;
    VideoId = config.videoId;
    CustomId = config.customId;
    BannerId = config.bannerId;
    _playerClass = config.host.playerClass;
    _activityField = config.host.activityField;
    // Dropped so that the next CheckNull looks the activity up under the names just set rather
    // than keeping handles found under the old ones.
    jc = {};
    jo = {};
}

void AdManager::ShowBanner() {
    if (TestMode) return;
    ShowAndroidBanner();
}

void AdManager::ShowNative() {
    if (TestMode) return;
    engine::Log::Info("弹出原生广告");
    ShowAndroidNative();
}

void AdManager::ShowVideo(std::function<void()> action) {
    if (TestMode) {
        if (action) action();
        return;
    }
    ShowAndroidVideo(std::move(action));
}

void AdManager::Quit() {
    // The game manager's quit is the platform's quit; nothing needs saving.
    if (auto* engine = engine::Engine::TryCurrent()) engine->RequestQuit();
}

void AdManager::CheckNull() {
    // If either handle is missing both are fetched again, class first, because the activity is
    // read from a static field of that class.
    if (jc && jo) return;
    jc = engine::Host::Current().OpenClass(_playerClass);
    jo = engine::Host::Current().GetStaticObjectField(jc, _activityField);
}

void AdManager::CallHost(const char* method, const std::vector<std::string>& args) {
    if (engine::Host::Current().CallVoid(jo, method, args)) return;
    // The flag is never reset, so a run without a host logs this once instead of on every request.
    if (!_reportedNoHost) {
        engine::Log::Info("AdManager: no host activity; ad requests go nowhere");
        _reportedNoHost = true;
    }
}

void AdManager::ShowAndroidBanner() {
    CheckNull();
    CallHost("ShowBanner");
}

void AdManager::ShowAndroidNative() {
    CheckNull();
    CallHost("ChaPing");
}

// A host method takes only text, so the action cannot travel with the request: it waits in
// the bridge's callback table, and the host's success message runs it.
void AdManager::ShowAndroidVideo(std::function<void()> action) {
    // An empty action still sends the request, but stores an empty callback, which replaces
    // whatever was waiting under OnAdd.
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd,
                                      action ? AdCallBack(std::move(action)) : AdCallBack());
}

void AdManager::ShowAndroidKeFu() {
    CallHost("KeFu");
}
void AdManager::ShowAndroidMoreGame() {
    CallHost("MoreGame");
}
void AdManager::ShowAndroidPrivacy() {
    CallHost("Hide");
}
void AdManager::AndroidQuitGame() {
    CallHost("Quit");
}

}  // namespace game
