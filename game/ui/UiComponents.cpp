/*
 * Enters the interface's component types in the engine's registry, each under a string.
 * RegisterUiComponents is the one entry point and has to run before a prefab that names one of
 * these types is built; it ends with the win panel's group, which stands apart because it adds
 * click handlers to its types.
 */
#include "game/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/ui/EquipButton.h"
#include "game/ui/FreeUsePanel.h"
#include "game/ui/MenuKeys.h"
#include "game/ui/MissionButton.h"
#include "game/ui/MoneyPanel.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/SelectEquipPanel.h"
#include "game/ui/SelectMissionPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/TipPanel.h"
#include "game/ui/Toast.h"
#include "game/ui/WinPanel.h"
#include "game/ui/WinPicturesView.h"

namespace game {

namespace {

void RegisterWinPanel() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<WinPanel>("WinPanel");
    // Handlers go by string too, because the win panel's buttons are bound in the scene and not in
    // WinPanel::Init. A string changed only here would no longer match the scene's.
    ComponentRegistry::RegisterHandler("OnNextBtnClick", &WinPanel::OnNextBtnClick);
    ComponentRegistry::RegisterHandler("OnDoubleBtnClick", &WinPanel::OnDoubleBtnClick);
    ComponentRegistry::RegisterHandler("OnResumeBtnClick", &WinPanel::OnResumeBtnClick);
    ComponentRegistry::RegisterHandler("OnMainMenuBtnClick", &WinPanel::OnMainMenuBtnClick);
    // WinPanel::AddRow looks for this component on each pooled row; without it a row appears with
    // its title and amount unset.
    ComponentRegistry::Register<Reward>("Reward");
    ComponentRegistry::Register<WinPicturesView>("WinPicturesView");
}

}  // namespace

void RegisterUiComponents() {
    engine::ComponentRegistry::Register<TipPanel>("TipPanel");
    engine::ComponentRegistry::Register<Tip>("Tip");
    engine::ComponentRegistry::Register<StartPanel>("StartPanel");
    engine::ComponentRegistry::Register<MoneyPanel>("MoneyPanel");
    engine::ComponentRegistry::Register<SelectEquipPanel>("SelectEquipPanel");
    engine::ComponentRegistry::Register<EquipButton>("EquipButton");
    engine::ComponentRegistry::Register<SelectMissionPanel>("SelectMissionPanel");
    engine::ComponentRegistry::Register<MissionButton>("MissionButton");
    engine::ComponentRegistry::Register<FreeUsePanel>("FreeUsePanel");
    engine::ComponentRegistry::Register<PrivacyPanel>("PrivacyPanel");
    engine::ComponentRegistry::Register<MenuKeys>("MenuKeys");
    engine::ComponentRegistry::Register<SettingsPanel>("SettingsPanel");
    RegisterWinPanel();
}

}  // namespace game
