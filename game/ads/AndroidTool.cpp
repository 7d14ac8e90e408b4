/*
 * Sends video requests to the host and runs the waiting callback when the host reports success.
 * CallAdEvent stores the callback in `actions` and sends the event type as decimal text; the
 * success message brings such a number back, and AdSuccessCallBack parses it and looks the
 * callback up again. The enum's numeric values are therefore part of the exchange with the host.
 * SetUp has to run first, as it registers the message handler and fetches the activity.
 */
#include "game/ads/AndroidTool.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdManager.h"

namespace game {

std::string_view ToString(AndroidToolEnum type) {
    switch (type) {
        case AndroidToolEnum::None:
            return "None";
        case AndroidToolEnum::OnAdd:
            return "OnAdd";
    }
    // Reached by a number cast to the enum that has no enumerator; the log text then simply lacks
    // a name.
    return {};
}

namespace {

// A decimal int as the host writes it: optional surrounding blanks and sign, digits only,
// in int range.
std::optional<int> ParseDecimal(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus, so the plus is removed by hand. The check
    // after it refuses "++1" and "+-1", which would otherwise get past or confuse that step.
    bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
    int value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "2147483648" sets the error, while "1x" parses as 1 and is caught
    // only because the end was not reached.
    if (err != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

AndroidTool& AndroidTool::single() {
    if (!_single.Alive()) {
        auto* go = engine::GameObject::Create(std::string(objName));
        auto* tool = go->AddComponent<AndroidTool>();
        tool->SetUp();  // also when created inside a tree build, whose wake comes later
        _single = tool;
        go->DontDestroyOnLoad();
    }
    return *_single.Get();
}

void AndroidTool::SetUp() {
    // single() calls this directly and Awake calls it as well, in either order. Without the guard
    // the second call would clear callbacks already stored.
    if (_setUp) return;
    _setUp = true;
    actions.clear();
    // Each event type gets an empty entry up front, so a success with nothing waiting is told
    // apart from a type that does not exist.
    actions.emplace(static_cast<int>(AndroidToolEnum::None), AdCallBack());
    actions.emplace(static_cast<int>(AndroidToolEnum::OnAdd), AdCallBack());
    // Uses the names held by AdManager, so AdManager::Configure must have run before the bridge is
    // made for configured names to count.
    jc = engine::Host::Current().OpenClass(AdManager::PlayerClass());
    jo = engine::Host::Current().GetStaticObjectField(jc, AdManager::ActivityField());
    RegisterMessage(std::string(successMethod),
                    [this](const std::string& arg) { AdSuccessCallBack(arg); });
}

void AndroidTool::CallAdEvent(AndroidToolEnum type, AdCallBack callBack) {
    // Stored before the request goes out, so the entry is in place however soon the host answers.
    actions[static_cast<int>(type)] = std::move(callBack);
    Ad1Func(type);
}

void AndroidTool::Ad1Func(AndroidToolEnum i) {
    engine::Log::Info("视频广告" + std::string(ToString(i)));
    CallHost(gameVideo1, {std::to_string(static_cast<int>(i))});
}

void AndroidTool::Ad2Func() {
    engine::Log::Info("插屏广告");
    CallHost(gameVideo2);
}

void AndroidTool::Ad3Func() {
    engine::Log::Info("Banner广告");
    CallHost(gameVideo3);
}

void AndroidTool::KeFu() {
    engine::Log::Info("Kefu");
    CallHost("KeFu");
}

void AndroidTool::MoreGame() {
    engine::Log::Info("MoreGame");
    CallHost("MoreGame");
}

void AndroidTool::Hide() {
    engine::Log::Info("Hide");
    CallHost("Hide");
}

void AndroidTool::QuitGame() {
    engine::Log::Info("QuitGame");
    CallHost("QuitGame");
}

void AndroidTool::RemoveEvent(AndroidToolEnum type, const AdCallBack& callBack) {
    auto it = actions.find(static_cast<int>(type));
    if (it == actions.end()) {
        engine::Log::Error("AndroidTool::RemoveEvent(): no event type " +
                           std::to_string(static_cast<int>(type)));
        return;
    }
    // The key stays in the map even when its last target goes, so later lookups still know the
    // type.
    it->second -= callBack;
}

AdCallBack AndroidTool::Entry(AndroidToolEnum type) const {
    auto it = actions.find(static_cast<int>(type));
    return it == actions.end() ? AdCallBack() : it->second;
}

void AndroidTool::AdSuccessCallBack(const std::string& iStr) {
    // Text from the host passes three checks before anything runs: it must be a number, a known
    // type and a non-empty entry. " 1 " passes the first as 1 and finds OnAdd; "7" stops at the
    // second.
    std::optional<int> k = ParseDecimal(iStr);
    if (!k) {
        engine::Log::Error("AndroidTool::AdSuccessCallBack(): '" +
                           engine::Log::Printable(iStr, 32) + "' is not a decimal number");
        return;
    }
    auto it = actions.find(*k);
    if (it == actions.end()) {
        engine::Log::Error("AndroidTool::AdSuccessCallBack(): no event type " + std::to_string(*k));
        return;
    }
    if (!it->second) {
        engine::Log::Error("此委托没有数据" +
                           std::string(ToString(static_cast<AndroidToolEnum>(*k))));
        return;
    }
    AdCallBack callBack = it->second;  // the callback may make a new request
    callBack();
}

void AndroidTool::CallHost(std::string_view method, const std::vector<std::string>& args) {
    if (engine::Host::Current().CallVoid(jo, method, args)) return;
    if (!_reportedNoHost) {
        engine::Log::Info("AndroidTool: no host activity; video requests go nowhere");
        _reportedNoHost = true;
    }
}

}  // namespace game
