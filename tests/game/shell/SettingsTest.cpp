// The settings dialog over the main menu: its rows show and change the settings, the
// switches store at once and the sliders when it closes, the defaults come back with one
// button, Esc closes it without reaching the menu behind, and the volumes reach the
// channels. Also the pad walking the menus.

#include <cmath>

#include "MenuFixture.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/Slider.h"
#include "game/data/Settings.h"
#include "game/ui/MenuKeys.h"
#include "game/ui/SettingsPanel.h"

namespace game::test {
namespace {

// Drives the dialog with taps and keys, then looks in three places where a value can differ:
// Settings::Current() for the live value, the row's text for what is shown, and engine::Prefs for
// what is stored. The helpers find a row by its object name under Rows/.
class SettingsTest : public MenuTest {
  protected:
    // Settings::Current() is reached without an object, so values applied by an earlier test in
    // the same process would carry over. The reset runs before and after a test, both times while
    // the base fixture is up: after its SetUp and before its TearDown.
    void SetUp() override {
        MenuTest::SetUp();
        Settings::ResetForTests();
    }
    void TearDown() override {
        Settings::ResetForTests();
        MenuTest::TearDown();
    }
    // Past the privacy prompt, on the main menu.
    void ToMenu() {
        // Start takes a callback that fills the store before the game reads it. The consent has to
        // be there by then, or the game would open on the privacy prompt instead of the menu.
        Start([] { engine::Prefs::Instance().SetInt("KEY_AGREEPRIVACY", 1); });
        ASSERT_EQ(gm->GetPanelState(), PanelState::MainMenu);
    }
    void OpenSettings() {
        Tap("StartPanel/SettingsButton");
        SettleDialog();
        // A failed ASSERT in a helper returns from the helper, not from the test that called it,
        // so the lines after the call still run.
        ASSERT_TRUE(Shown("SettingsPanel/Panel"));
    }
    engine::ui::Slider* SliderOf(const std::string& row) {
        auto* go = Find("Rows/" + row + "/Slider");
        return go ? go->GetComponent<engine::ui::Slider>() : nullptr;
    }
    // A finger at `fraction` of the slider's length.
    void TapSlider(const std::string& row, float fraction) {
        // The position is worked out from the world rect when called, so the slider must already
        // be laid out. The tests pass 0.999 and 0.001 rather than 1 and 0, which keeps the finger
        // inside the rect, and still expect the exact end values, 90 and 0.
        auto* go = Find("Rows/" + row + "/Slider");
        ASSERT_NE(go, nullptr);
        auto r = engine::ui::RectOf(go)->WorldRect();
        TapAt({r.x + r.width * fraction, r.y + r.height / 2.0f});
    }
    std::vector<std::string> WrittenKeys() {
        // Reads the trace, not the store, so it shows the order of the writes and would list a key
        // twice if it were written twice. rfind with position 0 matches a key that starts with
        // Settings_, which leaves out others such as the consent.
        std::vector<std::string> keys;
        for (auto& e : Events("prefs_write"))
            if (e["key"].get<std::string>().rfind("Settings_", 0) == 0) keys.push_back(e["key"]);
        return keys;
    }
};

// The rows format their values differently: two decimals for the sensitivity, whole degrees for
// the field of view, percent for the volumes. The two switches show their state as the caption of
// their button.
TEST_F(SettingsTest, TheMenuOpensItWithTheDefaultsShown) {
    ToMenu();
    OpenSettings();
    EXPECT_EQ(TextAt("SettingsPanel/Panel/TitleText"), "设置");
    EXPECT_EQ(TextAt("Rows/Sensitivity/Value"), "1.00");
    EXPECT_EQ(TextAt("Rows/FieldOfView/Value"), "60°");
    EXPECT_EQ(TextAt("Rows/Music/Value"), "100%");
    EXPECT_EQ(TextAt("Rows/Effects/Value"), "100%");
    EXPECT_EQ(TextAt("Rows/InvertLook/Button/Text"), "关");
    EXPECT_EQ(TextAt("Rows/SprayMode/Button/Text"), "按住喷水");
    EXPECT_EQ(TextAt("Rows/Sensitivity/Label"), "视角灵敏度");
    EXPECT_TRUE(WrittenKeys().empty()) << "opening stores nothing";
    // The message after << is evaluated when the check fails, so errors.front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Follows two switches and two sliders through one visit. A switch reaches the store with its tap;
// a slider changes the live value and the text at once, but its key appears in the store after
// Done.
TEST_F(SettingsTest, SwitchesStoreAtOnceSlidersWhenItCloses) {
    ToMenu();
    OpenSettings();
    Tap("Rows/InvertLook/Button");
    EXPECT_TRUE(Settings::Current().invertLook);
    EXPECT_EQ(TextAt("Rows/InvertLook/Button/Text"), "开");
    EXPECT_EQ(engine::Prefs::Instance().GetInt("Settings_InvertLook"), 1);
    Tap("Rows/SprayMode/Button");
    EXPECT_EQ(TextAt("Rows/SprayMode/Button/Text"), "点按切换");

    TapSlider("FieldOfView", 0.999f);
    EXPECT_FLOAT_EQ(Settings::Current().fieldOfView, 90.0f) << "applies while dragged";
    EXPECT_EQ(TextAt("Rows/FieldOfView/Value"), "90°");
    TapSlider("Music", 0.001f);
    EXPECT_EQ(TextAt("Rows/Music/Value"), "0%");
    // HasKey is asked instead of reading the value, since a read of an absent key would give a
    // fallback and could not show that nothing was written.
    EXPECT_FALSE(engine::Prefs::Instance().HasKey("Settings_FieldOfView")) << "not yet stored";

    Tap("Panel/Buttons/DoneButton");
    Frames(1);
    EXPECT_FALSE(Shown("SettingsPanel/Panel"));
    auto& store = engine::Prefs::Instance();
    EXPECT_FLOAT_EQ(store.GetFloat("Settings_FieldOfView"), 90.0f);
    EXPECT_FLOAT_EQ(store.GetFloat("Settings_MusicVolume"), 0.0f);
    EXPECT_EQ(store.GetInt("Settings_SprayToggle"), 1);
    EXPECT_FALSE(store.HasKey("Settings_LookSensitivity")) << "only what changed";
    // The whole list is compared, so order and repeats count: the switches come first in the order
    // tapped, then closing adds the two moved sliders. Closing must not write the switches a
    // second time.
    EXPECT_EQ(WrittenKeys(),
              (std::vector<std::string>{"Settings_InvertLook", "Settings_SprayToggle",
                                        "Settings_FieldOfView", "Settings_MusicVolume"}));
}

// The store holds one good slider value, two outside their range and one switch. 2.5 is kept, 400
// comes down to MaxFieldOfView, -3 goes up to 0, and the spray switch, which has no stored value,
// keeps its default of false.
TEST_F(SettingsTest, StoredSettingsComeBackAndBadOnesAreMended) {
    std::vector<std::string> warnings;
    // The listener is added before Start because the values are read and mended while the game
    // starts. It writes into the local list, so it has to be removed before that list goes out of
    // scope.
    int id = engine::Log::AddListener([&](engine::LogLevel level, std::string_view t) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(t);
    });
    Start([] {
        auto& store = engine::Prefs::Instance();
        store.SetInt("KEY_AGREEPRIVACY", 1);
        store.SetFloat("Settings_LookSensitivity", 2.5f);
        store.SetFloat("Settings_FieldOfView", 400.0f);
        store.SetInt("Settings_InvertLook", 1);
        store.SetFloat("Settings_EffectsVolume", -3.0f);
    });
    engine::Log::RemoveListener(id);
    const Settings& s = Settings::Current();
    EXPECT_FLOAT_EQ(s.lookSensitivity, 2.5f);
    EXPECT_TRUE(s.invertLook);
    EXPECT_FLOAT_EQ(s.fieldOfView, Settings::MaxFieldOfView);
    EXPECT_FLOAT_EQ(s.effectsVolume, 0.0f);
    EXPECT_FALSE(s.sprayToggle);
    // Each warning adds 0 or 1, so one warning naming both keys would count once and fail the
    // test. The two mended values need a warning apiece.
    int named = 0;
    for (auto& w : warnings)
        named += w.find("Settings_FieldOfView") != std::string::npos ||
                 w.find("Settings_EffectsVolume") != std::string::npos;
    EXPECT_EQ(named, 2) << "each mended value is named";
    OpenSettings();
    EXPECT_EQ(TextAt("Rows/Sensitivity/Value"), "2.50");
    EXPECT_EQ(TextAt("Rows/InvertLook/Button/Text"), "开");
}

TEST_F(SettingsTest, DefaultsComeBackWithOneButton) {
    ToMenu();
    Settings s;
    s.lookSensitivity = 2.0f;
    s.musicVolume = 0.5f;
    // Two values are moved off their defaults first; otherwise the button would have nothing to
    // change and the test would pass without it.
    Settings::Apply(s);
    OpenSettings();
    Tap("Panel/Buttons/DefaultsButton");
    EXPECT_EQ(Settings::Current(), Settings{});
    EXPECT_EQ(TextAt("Rows/Sensitivity/Value"), "1.00");
    // No Done press comes before these reads: the defaults are stored by the button itself and do
    // not wait for the dialog to close, unlike a dragged slider.
    EXPECT_FLOAT_EQ(engine::Prefs::Instance().GetFloat("Settings_LookSensitivity"), 1.0f);
    EXPECT_FLOAT_EQ(engine::Prefs::Instance().GetFloat("Settings_MusicVolume"), 1.0f);
}

TEST_F(SettingsTest, TheVolumesScaleTheChannels) {
    ToMenu();
    // A missing channel gives -1, which none of the expected volumes equals, so the check fails
    // with a number instead of a crash on a null pointer.
    auto volume = [this](const char* channel) {
        auto* go = Find(std::string("GameManager/") + channel);
        return go ? go->GetComponent<engine::AudioSource>()->Volume() : -1.0f;
    };
    EXPECT_FLOAT_EQ(volume("BgAudio"), 0.45f) << "the scene's own music volume by default";
    EXPECT_FLOAT_EQ(volume("UiAudio"), 1.0f);
    Settings s;
    s.musicVolume = 0.5f;
    s.effectsVolume = 0.25f;
    Settings::Apply(s);
    // The music setting multiplies the scene's own volume and does not replace it: 0.45 * 0.5 =
    // 0.225. The UI channel starts at 1, so the effects setting of 0.25 shows there unchanged, and
    // the general channel follows the same setting.
    EXPECT_FLOAT_EQ(volume("BgAudio"), 0.225f);
    EXPECT_FLOAT_EQ(volume("UiAudio"), 0.25f);
    EXPECT_FLOAT_EQ(volume("AudioSource"), 0.25f);
}

TEST_F(SettingsTest, EscClosesItAndNothingBehind) {
    ToMenu();
    OpenSettings();
    // One press must be used up by the dialog. If the menu handled the same press, the quit dialog
    // would open and DialogTitle() would not be empty.
    Key("escape");
    Frames(1);
    EXPECT_FALSE(Shown("SettingsPanel/Panel"));
    EXPECT_EQ(DialogTitle(), "") << "the menu behind did not see Esc (no quit dialog)";
    EXPECT_FALSE(engine::ui::ModalLayer::AnyOpen());
    Key("escape");
    SettleDialog();
    EXPECT_EQ(DialogTitle(), "退出") << "the next Esc is the menu's again";
}

// The pad walks the menus: the d-pad moves the focus between the buttons a tap could
// reach, A presses the focused one; in a dialog only its own buttons take the focus.
TEST_F(SettingsTest, ThePadWalksTheMenus) {
    ToMenu();
    auto* keys = Find("GameManager/Canvas")->GetComponent<MenuKeys>();
    ASSERT_NE(keys, nullptr);
    // Holds the button for one frame and releases it for one frame, so two calls in a row count as
    // two presses and not as one long hold.
    auto pad = [&](const char* button) {
        engine.GetInput().SetKey(button, true);
        Frames(1);
        engine.GetInput().SetKey(button, false);
        Frames(1);
    };
    // The first press has to produce a focus; which button gets it is left open. The place is
    // checked after the third press, at the bottom row.
    pad("pad:dpdown");
    ASSERT_NE(keys->Focused(), nullptr);
    pad("pad:dpdown");
    pad("pad:dpdown");
    ASSERT_NE(keys->Focused(), nullptr);
    EXPECT_EQ(keys->Focused()->GetGameObject()->Name(), "PrivacyButton")
        << "down to the bottom row, the left of it nearest";
    EXPECT_FLOAT_EQ(keys->Focused()->GetTransform().LocalScale().x, MenuKeys::FocusScale);
    pad("pad:dpright");
    ASSERT_NE(keys->Focused(), nullptr);
    EXPECT_EQ(keys->Focused()->GetGameObject()->Name(), "SettingsButton");
    EXPECT_FLOAT_EQ(Find("StartPanel/PrivacyButton")->GetTransform().LocalScale().x, 1.0f)
        << "the old focus back to its size";
    pad("pad:a");
    SettleDialog();
    ASSERT_TRUE(Shown("SettingsPanel/Panel")) << "A pressed it";
    pad("pad:dpup");
    ASSERT_NE(keys->Focused(), nullptr);
    EXPECT_TRUE(engine::ui::ModalLayer::OnTop(*keys->Focused()->GetGameObject()))
        << "in the dialog, only its controls";
    // Up to the top row: the sensitivity slider, which left and right then move.
    for (int i = 0; i < 8; ++i) pad("pad:dpup");
    // The loop presses up more often than is needed to get to the top, so this also checks that
    // the focus stays on the top row and does not wrap round or get lost.
    ASSERT_NE(keys->Focused(), nullptr);
    EXPECT_EQ(keys->Focused()->GetGameObject()->HierarchyPath().find("Rows/Sensitivity/Slider") !=
                  std::string::npos,
              true)
        << keys->Focused()->GetGameObject()->HierarchyPath();
    pad("pad:dpright");
    pad("pad:dpright");
    // One press moves the slider a twentieth of its range, which is 2.75 long: 2.75 / 20 = 0.1375.
    // Two presses from the default 1.0 give 1.275, shown with two decimals as 1.28.
    EXPECT_NEAR(Settings::Current().lookSensitivity, 1.0f + 2.0f * 2.75f / 20.0f, 1e-4f);
    EXPECT_EQ(TextAt("Rows/Sensitivity/Value"), "1.28");
    pad("pad:b");
    Frames(1);
    EXPECT_FALSE(Shown("SettingsPanel/Panel")) << "B closes it";
}

}  // namespace
}  // namespace game::test
