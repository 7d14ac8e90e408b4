/*
 * Drives the ad bridge through a scripted host: requests go out as recorded host calls, and
 * replies come back as text whose number picks the table entry to run. A test usually gets the
 * bridge from AndroidTool::single(), stores a callback with CallAdEvent, then calls the fixture's
 * Success, which sends the message and runs the frame that delivers it. Outcomes are read from the
 * host's recorded calls, the captured log lines and counters inside the callbacks. The
 * AdCallBackTest cases need neither engine nor host and check the callback type alone.
 */
#include <gmock/gmock.h>

#include "AdsFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using ::testing::ElementsAre;

namespace game::test {
namespace {

using AndroidToolTest = AdsTest;

TEST_F(AndroidToolTest, FirstUseMakesOneSurvivingBridgeObject) {
    // The builder makes no objects, so an "AndroidObj" found after the load can only be the one
    // made before it or a wrongly added second one.
    engine.Scenes().RegisterScene("Other", [](engine::Scene&) { return true; });
    EXPECT_EQ(AndroidTool::Existing(), nullptr);
    AndroidTool& first = AndroidTool::single();
    first.CallAdEvent(AndroidToolEnum::OnAdd, [] {});
    EXPECT_EQ(&AndroidTool::single(), &first);
    auto* go = engine::GameObject::Find("AndroidObj");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<AndroidTool>(), &first);
    EXPECT_TRUE(go->GetScene()->IsPersistent());

    ASSERT_TRUE(engine.Scenes().LoadScene("Other"));
    engine.Frame(0.02f);
    EXPECT_EQ(&AndroidTool::single(), &first);
    // Find returns a single object and would hide a duplicate, so the roots of every loaded scene
    // are counted by name.
    int count = 0;
    for (auto* scene : engine.Scenes().LoadedScenes())
        for (auto& root : scene->Roots()) count += root->Name() == "AndroidObj";
    EXPECT_EQ(count, 1);
}

// Both counts are already 1 before any request, so the handles are fetched when the bridge is
// made, not on first use. Two requests later they are still 1, which shows the handles are kept.
TEST_F(AndroidToolTest, SetUpFetchesTheHandlesOnceWithEmptyEntries) {
    AndroidTool& tool = AndroidTool::single();
    EXPECT_EQ(host->ClassOpens(), 1);
    EXPECT_EQ(host->FieldReads(), 1);
    EXPECT_FALSE(tool.Entry(AndroidToolEnum::None));
    EXPECT_FALSE(tool.Entry(AndroidToolEnum::OnAdd));
    tool.CallAdEvent(AndroidToolEnum::OnAdd, [] {});
    tool.CallAdEvent(AndroidToolEnum::OnAdd, [] {});
    EXPECT_EQ(host->ClassOpens(), 1);
    EXPECT_EQ(host->FieldReads(), 1);
}

// The argument "1" is the same number a success message carries to reach the OnAdd entry, so
// request and reply agree on the key. The log line is a fixed prefix followed by the event's name.
TEST_F(AndroidToolTest, RequestLogsAndAsksTheHostForAVideo) {
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [] {});
    ASSERT_EQ(host->Calls().size(), 1u);
    EXPECT_EQ(host->Calls()[0].method, "GameVideo1");
    EXPECT_THAT(host->Calls()[0].args, ElementsAre("1"));
    EXPECT_EQ(LogCount("视频广告OnAdd"), 1);
}

// The member pointer lets one test body run each forwarder that takes no arguments and returns
// nothing.
struct ForwardCase {
    const char* label;
    void (AndroidTool::*call)();
    const char* logLine;
    const char* method;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing row is printed as raw bytes.
void PrintTo(const ForwardCase& c, std::ostream* os) {
    *os << c.label;
}

class AndroidToolForwardTest : public AdsTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(AndroidToolForwardTest, LogsItsLineThenCallsTheHost) {
    const auto& c = GetParam();
    (AndroidTool::single().*c.call)();
    EXPECT_EQ(LogCount(c.logLine), 1);
    // Exactly one call also shows that making the bridge, which happens in this same test, records
    // no call of its own.
    ASSERT_EQ(host->Calls().size(), 1u);
    EXPECT_EQ(host->Calls()[0].method, c.method);
    EXPECT_TRUE(host->Calls()[0].args.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, AndroidToolForwardTest,
    ::testing::Values(ForwardCase{"Ad2Func", &AndroidTool::Ad2Func, "插屏广告", "ChaPing"},
                      ForwardCase{"Ad3Func", &AndroidTool::Ad3Func, "Banner广告", "ShowBanner"},
                      ForwardCase{"KeFu", &AndroidTool::KeFu, "Kefu", "KeFu"},
                      ForwardCase{"MoreGame", &AndroidTool::MoreGame, "MoreGame", "MoreGame"},
                      ForwardCase{"Hide", &AndroidTool::Hide, "Hide", "Hide"},
                      ForwardCase{"QuitGame", &AndroidTool::QuitGame, "QuitGame", "QuitGame"}),
    [](const auto& row) { return std::string(row.param.label); });

// The callback table, driven by requests and host messages.
enum class Step { RequestA, RequestB, RemoveA, RemoveB };
// The steps in `before` all run first, then the messages are delivered one per frame. runsA and
// runsB are totals over all messages, so {"1", "1"} after one request for A expects runsA to be 2.
struct TableCase {
    const char* label;
    std::vector<Step> before;
    std::vector<std::string> messages;
    int runsA;
    int runsB;
    // The one error line expected, or empty for none.
    std::string error;
};
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.label;
}

class CallbackTableTest : public AdsTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(CallbackTableTest, RunsWhatTheTableHolds) {
    const auto& c = GetParam();
    int runsA = 0, runsB = 0;
    // Each callback is built once and reused, because removal goes by equality and two separately
    // wrapped callables do not compare equal. Building a new one for RemoveA would leave the entry
    // in place.
    AdCallBack a([&] { ++runsA; });
    AdCallBack b([&] { ++runsB; });
    AndroidTool& tool = AndroidTool::single();
    for (Step s : c.before) {
        switch (s) {
            case Step::RequestA:
                tool.CallAdEvent(AndroidToolEnum::OnAdd, a);
                break;
            case Step::RequestB:
                tool.CallAdEvent(AndroidToolEnum::OnAdd, b);
                break;
            case Step::RemoveA:
                tool.RemoveEvent(AndroidToolEnum::OnAdd, a);
                break;
            case Step::RemoveB:
                tool.RemoveEvent(AndroidToolEnum::OnAdd, b);
                break;
        }
    }
    // Every request writes its own log line, so the log is emptied here. Otherwise rows that
    // expect no error would fail on the request's line.
    logLines.clear();
    for (auto& m : c.messages) Success(m);
    EXPECT_EQ(runsA, c.runsA);
    EXPECT_EQ(runsB, c.runsB);
    if (c.error.empty()) {
        // The streamed front() is evaluated only when the expectation fails, and then the list has
        // at least one line.
        EXPECT_TRUE(logLines.empty()) << logLines.front();
    } else {
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines[0], c.error);
    }
}

// Rows add the offending text and the closing words. For the message "x" the full line reads:
// AndroidTool::AdSuccessCallBack(): 'x' is not a decimal number.
const std::string BadNumber = "AndroidTool::AdSuccessCallBack(): '";
// Rows separate three outcomes: text that does not parse as an int, a parsed number without an
// entry (2, -1), and an entry that holds no callback (0 for None, or 1 before a request).
// 4294967297 is 2^32 + 1, which would become 1 and pay out OnAdd if it were cut to 32 bits, so it
// has to be refused. The long text has eleven characters, of which ten are kept before the dots.
INSTANTIATE_TEST_SUITE_P(
    Bridge, CallbackTableTest,
    ::testing::Values(
        TableCase{"OneRequestOneSuccess", {Step::RequestA}, {"1"}, 1, 0, ""},
        TableCase{"LaterRequestReplaces", {Step::RequestA, Step::RequestB}, {"1"}, 0, 1, ""},
        TableCase{"RepeatedSuccessRunsAgain", {Step::RequestA}, {"1", "1"}, 2, 0, ""},
        TableCase{"BlanksAndSignAroundTheNumber", {Step::RequestA}, {" +1\t"}, 1, 0, ""},
        TableCase{
            "NotANumber", {Step::RequestA}, {"x"}, 0, 0, BadNumber + "x' is not a decimal number"},
        TableCase{
            "EmptyText", {Step::RequestA}, {""}, 0, 0, BadNumber + "' is not a decimal number"},
        TableCase{"Fraction",
                  {Step::RequestA},
                  {"1.0"},
                  0,
                  0,
                  BadNumber + "1.0' is not a decimal number"},
        TableCase{"Hexadecimal",
                  {Step::RequestA},
                  {"0x1"},
                  0,
                  0,
                  BadNumber + "0x1' is not a decimal number"},
        TableCase{"OutOfIntRange",
                  {Step::RequestA},
                  {"4294967297"},
                  0,
                  0,
                  BadNumber + "4294967297' is not a decimal number"},
        TableCase{"UnknownKey",
                  {Step::RequestA},
                  {"2"},
                  0,
                  0,
                  "AndroidTool::AdSuccessCallBack(): no event type 2"},
        TableCase{"NegativeKey",
                  {Step::RequestA},
                  {"-1"},
                  0,
                  0,
                  "AndroidTool::AdSuccessCallBack(): no event type -1"},
        TableCase{"EmptyNoneEntry", {Step::RequestA}, {"0"}, 0, 0, "此委托没有数据None"},
        TableCase{"NoRequestYet", {}, {"1"}, 0, 0, "此委托没有数据OnAdd"},
        TableCase{"RemovedEntryIsEmpty",
                  {Step::RequestA, Step::RemoveA},
                  {"1"},
                  0,
                  0,
                  "此委托没有数据OnAdd"},
        TableCase{"RemovingAnotherKeepsTheEntry", {Step::RequestA, Step::RemoveB}, {"1"}, 1, 0, ""},
        TableCase{"ErrorEndsOnlyThatMessage",
                  {Step::RequestA},
                  {"x", "1"},
                  1,
                  0,
                  BadNumber + "x' is not a decimal number"},
        // Host text reaches the log printable: escapes shown, cut between characters.
        TableCase{"EscapeSequenceIsShownNotObeyed",
                  {Step::RequestA},
                  {"\x1b[2J\x07"},
                  0,
                  0,
                  BadNumber + "\\x1b[2J\\x07' is not a decimal number"},
        TableCase{"LongTextIsCutBetweenCharacters",
                  {Step::RequestA},
                  {"一二三四五六七八九十百"},
                  0,
                  0,
                  BadNumber + "一二三四五六七八九十...' is not a decimal number"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(AndroidToolTest, MalformedHostMessageIsDroppedAndTheGameGoesOn) {
    int runs = 0;
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [&] { ++runs; });
    logLines.clear();
    // The bytes 0xff and 0xfe never occur in valid UTF-8. The single log line is the drop notice
    // and not a number error, so the text does not reach the bridge's parser.
    Success("\xff\xfe");
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("host message dropped"), std::string::npos);
    Success("1");
    EXPECT_EQ(runs, 1);
}

// The callback replaces its own table entry while it is running, so the bridge must not depend on
// the entry staying unchanged during the call. The first request makes one host call; each of the
// two successes raises runs to 1 and then 2, both below 3, and requests again, which gives three
// host calls.
TEST_F(AndroidToolTest, CallbackMayRequestAgain) {
    int runs = 0;
    AndroidTool& tool = AndroidTool::single();
    // The lambda captures `again` by reference in order to pass itself on, so the variable has to
    // outlive every message that can run it.
    std::function<void()> again = [&] {
        ++runs;
        if (runs < 3) tool.CallAdEvent(AndroidToolEnum::OnAdd, again);
    };
    tool.CallAdEvent(AndroidToolEnum::OnAdd, again);
    Success("1");
    Success("1");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(host->Calls().size(), 3u);
}

TEST_F(AndroidToolTest, WithoutAnActivityTheRequestIsStoredButGoesNowhere) {
    // This must come before single(), because the bridge reads the activity once, when it is made.
    host->SetActivityPresent(false);
    int runs = 0;
    AndroidTool& tool = AndroidTool::single();
    tool.CallAdEvent(AndroidToolEnum::OnAdd, [&] { ++runs; });
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_TRUE(tool.Entry(AndroidToolEnum::OnAdd));
    // The bridge does not look for the activity again.
    host->SetActivityPresent(true);
    tool.CallAdEvent(AndroidToolEnum::OnAdd, [&] { ++runs; });
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_EQ(host->FieldReads(), 1);
    // A message that arrives anyway still runs the stored callback.
    Success("1");
    // One and not two, although two requests were made: the second replaced the first in the
    // table.
    EXPECT_EQ(runs, 1);
}

TEST_F(AndroidToolTest, DestroyedBridgeIsMadeAgain) {
    AndroidTool& first = AndroidTool::single();
    first.CallAdEvent(AndroidToolEnum::OnAdd, [] {});
    engine::GameObject::Destroy(first.GetGameObject());
    // The destruction is complete only after this frame. From here on `first` refers to a dead
    // component and must not be used; the callback table went with it, so the new bridge starts
    // with an empty entry.
    engine.Frame(0.02f);
    EXPECT_EQ(AndroidTool::Existing(), nullptr);
    AndroidTool& second = AndroidTool::single();
    EXPECT_FALSE(second.Entry(AndroidToolEnum::OnAdd));
    EXPECT_NE(engine::GameObject::Find("AndroidObj"), nullptr);
}

// An empty std::function, a null function pointer, nullptr and the default constructor all give a
// callback without targets. Calling one does nothing, whereas calling an empty std::function
// directly throws std::bad_function_call.
TEST(AdCallBackTest, AnEmptyCallableMakesAnEmptyCallback) {
    void (*nullFunction)() = nullptr;
    const AdCallBack made[] = {AdCallBack(std::function<void()>()), AdCallBack(nullFunction),
                               AdCallBack(nullptr), AdCallBack()};
    for (const auto& callBack : made) {
        EXPECT_FALSE(callBack);
        EXPECT_EQ(callBack.TargetCount(), 0u);
        EXPECT_NO_THROW(callBack());
    }
    int runs = 0;
    AdCallBack one([&] { ++runs; });
    one += AdCallBack(std::function<void()>());
    EXPECT_EQ(one.TargetCount(), 1u) << "adding nothing adds no target";
    one();
    EXPECT_EQ(runs, 1);
}

// An empty function leaves the entry empty, so the success takes the same path as one that arrives
// before any request: one log line and no call. A later request fills the entry as usual.
TEST_F(AndroidToolTest, ASuccessForAnEmptyFunctionIsLoggedAndTheGameGoesOn) {
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, std::function<void()>());
    EXPECT_NO_THROW(Success("1"));
    EXPECT_EQ(LogCount("此委托没有数据OnAdd"), 1);
    int runs = 0;
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [&] { ++runs; });
    Success("1");
    EXPECT_EQ(runs, 1) << "the next reward still pays";
}

// Targets run in the order they were added, and duplicates are kept. Removing a from a, b, a
// leaves a, b; had the first occurrence gone, the order would be b, a.
TEST(AdCallBackTest, CombinesRemovesAndCompares) {
    std::vector<char> ran;
    AdCallBack a([&] { ran.push_back('a'); });
    AdCallBack b([&] { ran.push_back('b'); });
    AdCallBack both = a;
    both += b;
    both += a;
    EXPECT_EQ(both.TargetCount(), 3u);
    both();
    EXPECT_EQ(ran, (std::vector<char>{'a', 'b', 'a'}));
    both -= a;  // the last occurrence goes
    ran.clear();
    both();
    EXPECT_EQ(ran, (std::vector<char>{'a', 'b'}));
    AdCallBack ab = a;
    ab += b;
    EXPECT_TRUE(both == ab);
    both -= AdCallBack([] {});  // not in it: unchanged
    EXPECT_EQ(both.TargetCount(), 2u);
    // A callback with several targets is removed as a whole sequence: taking a, b out of a, b
    // leaves nothing.
    both -= ab;
    EXPECT_FALSE(both);
    AdCallBack copyOfA = a;
    EXPECT_TRUE(copyOfA == a);
    // Equality follows the wrapped target, not its behaviour. A copy equals its source, but two
    // separately wrapped lambdas with the same empty body differ.
    EXPECT_FALSE(AdCallBack([] {}) == AdCallBack([] {}));
}

}  // namespace
}  // namespace game::test
