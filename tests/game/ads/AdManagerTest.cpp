/*
 * Tests the ad facade and the bridge below it against a scripted host that records calls, a
 * desktop host that plays a timed video, and no host at all, then tests how the ad settings load
 * from JSON. AdManager keeps its mode and settings in static state, so each fixture puts back what
 * its tests change before the base fixture tears down. The settings tests mostly write a small
 * file, load it, and compare both the fields and the number of log lines.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "AdsFixture.h"
#include "engine/core/GameObject.h"
#include "engine/host/DesktopHost.h"
#include "tests/common/ScratchDir.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace game::test {
namespace {

class AdManagerTest : public AdsTest {
  protected:
    void TearDown() override {
        // TearDown also runs after a failed assertion, so test mode cannot carry over into the
        // next test.
        AdManager::TestMode = false;
        AdsTest::TearDown();
    }
};

// The native ad goes to the host as "ChaPing". ElementsAre checks the order and that nothing else
// was called.
TEST_F(AdManagerTest, InterstitialThenBannerReachTheHost) {
    AdManager::ShowNative();
    AdManager::ShowBanner();
    EXPECT_THAT(host->Methods(), ElementsAre("ChaPing", "ShowBanner"));
    EXPECT_EQ(LogCount("弹出原生广告"), 1);
    EXPECT_EQ(host->ClassOpens(), 1);  // handles kept once fetched
}

// The video callback runs inside ShowVideo itself, with no frame in between and no call to the
// host.
TEST_F(AdManagerTest, TestModeSendsNoAdsButGrantsVideosAtOnce) {
    AdManager::TestMode = true;
    AdManager::ShowBanner();
    AdManager::ShowNative();
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_EQ(LogCount("弹出原生广告"), 0);
    int runs = 0;
    AdManager::ShowVideo([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // Test mode runs the callback at once, so an empty one has to be passed over.
    AdManager::ShowVideo(nullptr);
    EXPECT_TRUE(host->Calls().empty());
    // The bridge does not look at test mode.
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [] {});
    // An ASSERT, because the lines below index the first call.
    ASSERT_EQ(host->Calls().size(), 1u);
    EXPECT_EQ(host->Calls()[0].method, "GameVideo1");
    EXPECT_THAT(host->Calls()[0].args, ElementsAre("1"));
}

// Outside test mode the callback is held until the host reports success with "1".
TEST_F(AdManagerTest, VideoOutsideTestModeWaitsForTheHost) {
    int runs = 0;
    AdManager::ShowVideo([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_THAT(host->Methods(), ElementsAre("GameVideo1"));
    Success("1");
    EXPECT_EQ(runs, 1);
}

// A failed lookup is not remembered, and the ads asked for meanwhile are dropped, not queued: only
// the third call shows up.
TEST_F(AdManagerTest, FacadeLooksForTheActivityAgainWhileItIsMissing) {
    host->SetActivityPresent(false);
    AdManager::ShowBanner();
    AdManager::ShowNative();
    EXPECT_TRUE(host->Calls().empty());
    host->SetActivityPresent(true);
    AdManager::ShowBanner();
    EXPECT_THAT(host->Methods(), ElementsAre("ShowBanner"));
}

TEST_F(AdManagerTest, QuitEndsTheRunWithoutTheHost) {
    AdManager::Quit();
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_TRUE(host->Calls().empty());
}

// The reward falls due between 4.9 and 5.1 seconds of engine time, and the 10 seconds after that
// show it is paid once.
TEST_F(AdManagerTest, RewardedVideoOnTheDesktopHostPaysAfterWatching) {
    auto desktop = std::make_unique<engine::DesktopHost>();
    // Install takes ownership, so a plain pointer is kept to reach the video while this host stays
    // installed.
    auto* video = desktop.get();
    video->AttachTo(engine);
    engine::Host::Install(std::move(desktop));
    int coins = 0;
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [&] { coins += 2000; });
    ASSERT_NE(video->CurrentVideo(), nullptr);
    engine.RunFor(4.9, 0.02f);
    EXPECT_EQ(coins, 0);
    engine.RunFor(0.2, 0.02f);
    EXPECT_EQ(coins, 2000);
    engine.RunFor(10.0, 0.02f);
    EXPECT_EQ(coins, 2000);

    // Closed early: no reward, then or later.
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [&] { coins += 1; });
    engine.RunFor(1.0, 0.02f);
    EXPECT_TRUE(video->CloseVideo());
    // Runs well past the point where the video would have paid; a late reward would make the total
    // 2001.
    engine.RunFor(10.0, 0.02f);
    EXPECT_EQ(coins, 2000);
}

// With no host the callback just keeps waiting; 10 seconds is about twice what the desktop video
// needs to pay.
TEST_F(AdManagerTest, NullHostPlaysNothingAndReportsNothing) {
    engine::Host::Install(nullptr);
    int runs = 0;
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [&] { ++runs; });
    AdManager::ShowNative();
    AdManager::ShowBanner();
    engine.RunFor(10.0, 0.02f);
    EXPECT_EQ(runs, 0);
}

// The build settings.
class AdConfigTest : public AdsTest {
  protected:
    ::testkit::ScratchDir dir{"jw-ads"};
    // Has to be declared after `dir`: members are initialised in order, and this path is built
    // from it.
    std::filesystem::path file = dir / "host.json";
    void TearDown() override {
        AdManager::Configure(AdConfig{});
        AdsTest::TearDown();
    }
    // The temporary stream closes at the end of its statement, so Load reads the complete text.
    // Each call replaces the file's former content.
    AdConfig LoadText(const std::string& text) {
        std::ofstream(file) << text;
        return AdConfig::Load(file);
    }
};

// Loads the real settings file and expects no complaint. The ids are compared by length, so a
// failure prints a number and not the id.
TEST_F(AdConfigTest, RepositorySettingsLoadCleanly) {
    AdConfig c = AdConfig::Load(std::filesystem::path(JW_SOURCE_DIR) / "config" / "host.json");
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    EXPECT_FALSE(c.ownerName.empty());
    EXPECT_EQ(c.appId.size(), 9u);
    EXPECT_EQ(c.videoId.size(), 32u);
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.hour, 19);
    EXPECT_EQ(c.host.messageObject, "AndroidObj");
    // Configure puts the label texts in front of some values, while the company name is passed on
    // as it is.
    AdManager::Configure(c);
    EXPECT_EQ(AdManager::Owner, "游戏著作人：" + c.ownerName);
    EXPECT_EQ(AdManager::License, "登记号：" + c.registrationNumber);
    EXPECT_EQ(AdManager::Email, "客服邮箱：" + c.email);
    EXPECT_EQ(AdManager::Company, c.company);
    EXPECT_EQ(AdManager::AgeLimit, 12);
}

TEST_F(AdConfigTest, BuildCopyMatchesTheSource) {
    std::ifstream a(std::filesystem::path(JW_SOURCE_DIR) / "config" / "host.json");
    std::ifstream b(std::filesystem::path(JW_TEST_ASSETS) / "config" / "host.json");
    // Without this check a missing copy would read as an empty string and show up only as a
    // mismatch.
    ASSERT_TRUE(b) << "the build did not copy the settings beside the assets";
    std::string sa((std::istreambuf_iterator<char>(a)), {}),
        sb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(sa, sb);
}

// Each bad source must give default values and exactly one log line; the lines are cleared between
// loads so that each count belongs to one load.
TEST_F(AdConfigTest, MissingOrDamagedFileKeepsPlaceholders) {
    AdConfig missing = AdConfig::Load(file.string() + ".none");
    EXPECT_EQ(missing.ageLimit, 12);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("cannot read"));
    logLines.clear();
    // Cut off in the middle of an object: the file can be read, so the message differs from that
    // of a missing one.
    AdConfig damaged = LoadText("{\"identity\": {\"owner\": ");
    EXPECT_TRUE(damaged.ownerName.empty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("not valid JSON"));
    logLines.clear();
    // A folder where the file belongs threw out of the first read and ended the program.
    auto folder = std::filesystem::path(file.string() + ".dir");
    std::filesystem::create_directories(folder);
    AdConfig fromFolder = AdConfig::Load(folder);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(fromFolder.ageLimit, 12);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("cannot read"));
}

// Seven fields are wrong: owner, ageLimit, month, testMode, appId, videoId and videoSeconds, one
// log line each. The hour is valid and is kept although the month beside it is refused.
TEST_F(AdConfigTest, WrongFieldsAreLoggedByNameNeverByValue) {
    AdConfig c = LoadText(R"({
        "identity": {"owner": 7, "ageLimit": "twelve", "date": {"month": 13, "hour": 20}},
        "ads": {"testMode": "yes", "appId": "12345", "videoId": "SECRET-LOOKING-VALUE-0123456789AB"},
        "host": {"videoSeconds": 0}
    })");
    EXPECT_TRUE(c.ownerName.empty());
    EXPECT_EQ(c.ageLimit, 12);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.hour, 20);
    EXPECT_FALSE(c.testMode);
    EXPECT_TRUE(c.appId.empty());
    EXPECT_TRUE(c.videoId.empty());
    EXPECT_EQ(c.host.videoSeconds, engine::HostSettings{}.videoSeconds);
    EXPECT_EQ(logLines.size(), 7u);
    for (auto& line : logLines) {
        EXPECT_THAT(line, Not(HasSubstr("SECRET")));
        EXPECT_THAT(line, Not(HasSubstr("12345")));
    }
}

// The class name must agree on both sides: with only the bridge changed the banner is lost, and a
// host built with the same name receives the next one.
TEST_F(AdConfigTest, ConfiguredPlayerClassIsWhereTheBridgeLooks) {
    AdConfig c = LoadText(R"({"host": {"playerClass": "org.example.Player"}})");
    AdManager::Configure(c);
    AdManager::ShowBanner();
    EXPECT_TRUE(host->Calls().empty());  // the scripted host still answers to the default class
    engine::HostSettings s;
    s.playerClass = "org.example.Player";
    InstallHost(std::make_unique<engine::ScriptedHost>(s));
    AdManager::ShowBanner();
    EXPECT_THAT(host->Methods(), ElementsAre("ShowBanner"));
}

}  // namespace
}  // namespace game::test
