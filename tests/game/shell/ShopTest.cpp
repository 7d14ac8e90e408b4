// The gun shop: labels, the action caption, buying and equipping.
#include "MenuFixture.h"
#include "game/ui/EquipButton.h"
#include "game/ui/SelectEquipPanel.h"

namespace game::test {
namespace {

// The tests name guns by their index in the shop's button list, 0 to 9. Open has to run first,
// because it sets the shop pointer that the other helpers use.
class ShopTest : public MenuTest {
  protected:
    // Starts with consent, `coins` and guns `owned` (gun 0 is always owned), in the shop.
    void Open(int coins, std::vector<int> owned = {}) {
        // The coins and guns are written to the store before the game starts, so the shop shows
        // them as it would after an earlier session. Guns not listed get no key at all.
        Start([&] {
            auto& prefs = engine::Prefs::Instance();
            prefs.SetInt("KEY_AGREEPRIVACY", 1);
            prefs.SetInt("Coin_0", coins);
            for (int gun : owned) prefs.SetInt("EquipData" + std::to_string(gun), 1);
        });
        Tap("StartPanel/StartButton");
        ASSERT_EQ(gm->GetPanelState(), PanelState::Store);
        shop = SelectEquipPanel::Instance.Get();
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(shop->Buttons().size(), 10u);
    }
    engine::GameObject* Gun(int i) {
        return shop->Buttons()[static_cast<std::size_t>(i)]->GetGameObject();
    }
    std::string Label(int i) {
        return Gun(i)->FindChild("Text")->GetComponent<engine::ui::Text>()->GetText();
    }
    bool Locked(int i) { return Gun(i)->FindChild("Lock")->ActiveSelf(); }
    bool Selected(int i) { return Gun(i)->FindChild("Select")->ActiveSelf(); }
    std::string Caption() { return TextAt("EquipButton/EquipButtonText"); }

    SelectEquipPanel* shop = nullptr;
};

TEST_F(ShopTest, LabelsShowPricesTheEquippedGunAndNothingOnOtherOwnedGuns) {
    Open(0, {2});
    // Gun 0 is in hand, gun 2 is owned but not in hand and so has an empty label, and the rest
    // show their price. Having no coins makes no difference to the labels.
    const std::vector<std::string> labels = {"已装备", "￥3000", "",       "￥5000", "￥5000",
                                             "￥5000", "￥5000", "￥5000", "￥5000", "￥10000"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Label(i), labels[static_cast<std::size_t>(i)]) << "gun " << i;
        EXPECT_EQ(Locked(i), i != 0 && i != 2) << "gun " << i;
        EXPECT_EQ(Selected(i), i == 0) << "the gun in hand is selected at start";
    }
    EXPECT_EQ(Caption(), "装备");
    // Each gun shows its own picture.
    auto* picture = Gun(4)->FindChild("Equip")->GetComponent<engine::ui::Image>();
    EXPECT_EQ(picture->sprite, gm->LoadSprite("Sprites/WaterGun/WaterGun_4", true));
    // Without this check the line above would also pass if both sprites failed to load, since two
    // null pointers are equal.
    EXPECT_NE(picture->sprite, nullptr);
}

TEST_F(ShopTest, SelectingMovesTheFrameAndSetsTheCaptionButNotTheLabels) {
    Open(0, {2});
    struct Row {
        int gun;
        const char* caption;
    };
    // The order goes from a gun for sale to an owned one, to the dearest, and back to the one in
    // hand, so the caption has to change in both directions. The labels of guns 0 and 1 stay as
    // they were, because selecting does not equip.
    for (Row row :
         {Row{1, "购买\n￥3000"}, Row{2, "装备"}, Row{9, "购买\n￥10000"}, Row{0, "装备"}}) {
        int clicks = ClickSounds();
        TapObject(Gun(row.gun));
        EXPECT_EQ(ClickSounds(), clicks + 1);
        EXPECT_EQ(shop->SelectedIndex(), row.gun);
        EXPECT_EQ(Caption(), row.caption) << "gun " << row.gun;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Selected(i), i == row.gun);
        EXPECT_EQ(Label(1), "￥3000");
        EXPECT_EQ(Label(0), "已装备");
    }
}

TEST_F(ShopTest, AGunInHandThatIsNotOwnedShowsNoEquippedLabel) {
    Open(0);
    State().SetWaterGunIndex(5);  // as a free trial leaves it
    // The index was changed behind the shop's back, so the test leaves the shop and enters it
    // again to have the labels set anew.
    gm->SetPanelState(PanelState::MainMenu);
    gm->SetPanelState(PanelState::Store);
    Frames(1);
    for (int i = 0; i < 10; ++i) EXPECT_NE(Label(i), "已装备") << "gun " << i;
    EXPECT_EQ(Label(5), "￥5000");
    EXPECT_EQ(Label(0), "");
}

// The same button does two jobs in turn. The first press pays, 5000 - 3000 = 2000, and stays in
// the shop with gun 0 still in hand; the second puts gun 1 in hand and moves on to the missions.
TEST_F(ShopTest, APurchaseUnlocksTheGunAndTheNextPressEquipsIt) {
    Open(5000);
    TapObject(Gun(1));
    Tap("SelectEquipPanel/EquipButton");
    EXPECT_EQ(State().Coin(), 2000);
    EXPECT_EQ(StoredInt("Coin_0"), 2000);
    EXPECT_EQ(StoredInt("EquipData1"), 1);
    EXPECT_EQ(Caption(), "装备");
    EXPECT_FALSE(Locked(1));
    EXPECT_EQ(Label(1), "") << "owned, not yet equipped";
    EXPECT_EQ(Label(0), "已装备");
    EXPECT_EQ(State().WaterGunIndex(), 0);
    EXPECT_EQ(gm->GetPanelState(), PanelState::Store);
    EXPECT_EQ(TextAt("CoinButton/Text"), "￥2000");

    Tap("SelectEquipPanel/EquipButton");
    EXPECT_EQ(State().WaterGunIndex(), 1);
    EXPECT_EQ(gm->GetPanelState(), PanelState::LevelSelections);
    EXPECT_TRUE(Shown("Canvas/SelectMissionPanel"));
    EXPECT_FALSE(Shown("Canvas/SelectEquipPanel"));
    EXPECT_EQ(State().Coin(), 2000) << "equipping costs nothing";
}

TEST_F(ShopTest, NotEnoughMoneyOpensTheDialogAndChangesNothing) {
    // One short of the price of 3000, the closest amount that must still be refused.
    Open(2999);
    TapObject(Gun(1));
    Tap("SelectEquipPanel/EquipButton");
    EXPECT_EQ(DialogTitle(), "金钱不足");
    EXPECT_EQ(Tip().contentText->GetText(), "你需要更多的金钱来购买这个水枪。");
    EXPECT_EQ(State().Coin(), 2999);
    EXPECT_TRUE(Locked(1));
    EXPECT_EQ(Caption(), "购买\n￥3000");
    // The fallback of -1 comes back, so nothing was stored for gun 1, not even a 0.
    EXPECT_EQ(StoredInt("EquipData1", -1), -1);
    EXPECT_EQ(gm->GetPanelState(), PanelState::Store);
}

}  // namespace
}  // namespace game::test
