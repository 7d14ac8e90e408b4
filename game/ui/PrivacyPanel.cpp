/*
 * Builds the consent dialog on demand and records the answer. Show loads the template, looks for
 * the component, attaches the object to the canvas and only then runs Init, which wires the
 * buttons and fills the text. Agreeing writes the consent flag and destroys the panel's object;
 * disagreeing calls the ad manager's Quit and writes nothing.
 */
#include "game/ui/PrivacyPanel.h"

#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/ui/MenuUi.h"

namespace game {

namespace {

constexpr std::string_view Who = "PrivacyPanel";

// Ends with an open bold tag that the first Body entry closes, so the company name placed between
// them is bold; change the two together.
constexpr std::string_view Opening = " 1.为了向您提供和持续优化定制化的服务，<b>";
constexpr std::string_view Closing = "联系我们，我们将尽快答复您。";
// The body between the company and the contact line, one entry per line.
constexpr std::string_view Body[] = {
    "</b>（以下简称“我们”）将收集和处理以下的信息：",
    "设备信息，包括设备标识符，Mac，机型，品牌，App包名，App版本号，设备分辨率及像素密度；"
    "网格信息，包括网格链接状态，接入网格的方式和类型，IP地址；",
    "使用信息，包括广告内容的展现，点击，下载；除上述信息外，我们还会收集您在本游戏的账号ID，"
    "以用来为您提供更加个性化的服务或广告。",
    "2，上述数据将会传输并保存至服务器，保存期限为60天，超出这一保留时间后将删除，"
    "但法律法规另有要求除外，我们保证不对外公开或向任何第三方提供您的个人信息，"
    "但是存在下列情形之一的除外：",
    "\t（1）公开或提供相关信息之前获得您的许可的；",
    "\t（2）根据法律或政策的规定而公开或提供的；",
    "\t（3）根据国家权力机关要求公开或提供的，",
    "如果你不同意我们采集上述信息，或不同意调用相关手机权限或功能，本软件将无法正常运行，"
    "您可通过卸载或退出本软件来终止数据收集及上传。",
    "3.如果您是未成年人，请在您的监护人仔细阅读本隐私政策。"
    "并在征得您的监护人同意的前提下使用我们的服务。",
    "4.如果您对本隐私政策和我们游戏有任何疑问和建议，请通过客服",
};

}  // namespace

std::string PrivacyPanel::Terms(std::string_view company, std::string_view email) {
    std::string text(Opening);
    text += company;
    for (std::size_t i = 0; i < std::size(Body); ++i) {
        // The break goes before every entry but the first, so the company runs straight into
        // Body[0] and the email follows the last entry on its own line.
        if (i > 0) text += '\n';
        text += Body[i];
    }
    text += email;
    text += Closing;
    return text;
}

engine::Handle<PrivacyPanel> PrivacyPanel::Show() {
    auto* shell = GameShell::Current();
    if (!shell) {
        engine::Log::Error("PrivacyPanel::Show(): no game manager to load the panel");
        return {};
    }
    engine::GameObject* go = shell->LoadPrefab(Constants::PathPrivacyPanel, false);
    if (!go) return {};
    auto* panel = go->GetComponent<PrivacyPanel>();
    if (!panel) {
        engine::Log::Error("PrivacyPanel::Show(): the template has no PrivacyPanel");
        // The object exists by now but cannot serve as a dialog, so it is destroyed before the
        // empty handle is returned.
        engine::GameObject::Destroy(go);
        return {};
    }
    if (!menu::AttachToCanvas(*go, Who)) return {};
    panel->Init();
    return engine::Handle<PrivacyPanel>(panel);
}

void PrivacyPanel::Init() {
    auto& root = *GetGameObject();
    // The click handlers hold a handle and test it, so a click arriving after the panel is gone
    // does nothing.
    engine::Handle<PrivacyPanel> self(this);
    menu::BindClick(
        root, "Panel/Buttons/AgreeButton",
        [self] {
            if (self) self->OnAgreeButtonClick();
        },
        Who);
    menu::BindClick(
        root, "Panel/Buttons/DisagreeButton",
        [self] {
            if (self) self->OnDisagreeButtonClick();
        },
        Who);
    if (auto* text = menu::Find<engine::ui::Text>(
            root, "Panel/Scroll View/Viewport/Content/ContentText", Who))
        text->SetText(Terms(AdManager::Company, AdManager::Email));
}

void PrivacyPanel::OnAgreeButtonClick() {
    menu::PlayClick();
    // Every write is committed before it returns; Save is the store's explicit flush.
    auto& prefs = engine::Prefs::Instance();
    // StartPanel compares this key with 1 each time it is shown; a missing key or another value
    // brings the prompt back.
    prefs.SetInt(Constants::KEY_AGREEPRIVACY, 1);
    prefs.Save();
    engine::GameObject::Destroy(GetGameObject());
}

void PrivacyPanel::OnDisagreeButtonClick() {
    menu::PlayClick();
    AdManager::Quit();
}

}  // namespace game
