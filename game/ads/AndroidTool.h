#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/host/Host.h"
#include "game/ads/AdCallBack.h"

namespace game {

// Event types of rewarded videos.
enum class AndroidToolEnum { None = 0, OnAdd = 1 };
std::string_view ToString(AndroidToolEnum type);

// The bridge to the host for rewarded videos. One lives for the whole run, on the scene
// object "AndroidObj" that the host addresses its messages to. A request stores its
// callback under the event type (replacing any earlier one) and asks the host for a
// video; the host's AdSuccessCallBack with that type runs the stored callback. Entries
// are never cleared by running, so a repeated success message runs it again.
class AndroidTool : public engine::Component {
  public:
    static constexpr std::string_view objName = "AndroidObj";
    static constexpr std::string_view gameVideo1 = "GameVideo1";
    static constexpr std::string_view gameVideo2 = "ChaPing";
    static constexpr std::string_view gameVideo3 = "ShowBanner";
    static constexpr std::string_view successMethod = "AdSuccessCallBack";

    // The one bridge; made on first use (and again if it was destroyed), on its own
    // object that survives scene loads.
    static AndroidTool& single();
    // The bridge if it exists, without making one.
    static AndroidTool* Existing() { return _single.Get(); }

    void CallAdEvent(AndroidToolEnum type, AdCallBack callBack);
    void Ad2Func();
    void Ad3Func();
    void KeFu();
    void MoreGame();
    void Hide();
    void QuitGame();
    // The entry of `type` minus one occurrence of `callBack` (possibly empty).
    void RemoveEvent(AndroidToolEnum type, const AdCallBack& callBack);

    // The stored entry of an event type (empty when none), for inspection.
    AdCallBack Entry(AndroidToolEnum type) const;

  protected:
    void Awake() override { SetUp(); }

  private:
    void SetUp();
    void Ad1Func(AndroidToolEnum i);
    // Called by the host through the scene message.
    void AdSuccessCallBack(const std::string& iStr);
    void CallHost(std::string_view method, const std::vector<std::string>& args = {});

    static inline engine::Handle<AndroidTool> _single;

    engine::HostClassRef jc;
    engine::HostObjectRef jo;
    std::map<int, AdCallBack> actions;
    bool _setUp = false;
    bool _reportedNoHost = false;
};

}  // namespace game
