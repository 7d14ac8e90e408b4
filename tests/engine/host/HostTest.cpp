/*
 * Checks the bridge between the game and its platform host, with a scripted, desktop, ad-free or
 * null host in the process-wide slot. A call goes from Host::Current() through a class and
 * activity lookup to CallVoid; an answer comes back through the engine's message queue and reaches
 * a component's handler in the next frame. Failed lookups give empty references that later calls
 * accept and refuse. The installed host, the log and the trace are global, so the fixtures and
 * helper structs put them back when a test ends. Settings parsing and the choice of host by name
 * are covered at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/FreeHost.h"
#include "engine/host/Host.h"
#include "engine/host/ScriptedHost.h"
#include "tests/common/ScratchDir.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Records the messages a scene object receives.
class Receiver : public Component {
  public:
    std::vector<std::string> received;

  protected:
    void Awake() override {
        RegisterMessage("AdSuccessCallBack",
                        [this](const std::string& arg) { received.push_back(arg); });
    }
};

// Collects every log line for as long as it lives and silences normal log output meanwhile. The
// listener holds this object's address, so an instance must stay where it was built.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() {
        Log::SetQuiet(true);
        id =
            Log::AddListener([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    // The listener goes first, as it would otherwise write into a destroyed vector.
    ~LogCapture() {
        Log::RemoveListener(id);
        Log::SetQuiet(false);
    }
};

// A trace file for one test, read back as JSON lines.
struct TraceFile {
    ::testkit::ScratchDir dir{"jw-host-trace"};
    // Must stay below dir: members are initialized in declaration order and this one is built from
    // it. On destruction the trace is closed before the directory goes.
    std::filesystem::path path = dir / "trace.jsonl";
    TraceFile() { Trace::Open(path); }
    ~TraceFile() { Trace::Close(); }
    std::vector<nlohmann::json> Events(const std::string& name) {
        // Closing first makes sure that what was written can be read from the file. Actions to be
        // traced therefore belong before the first Events call; further calls simply read the same
        // file again.
        Trace::Close();
        std::vector<nlohmann::json> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // Throws on a line that is not valid JSON, which fails the test instead of skipping
            // the line.
            auto j = nlohmann::json::parse(line);
            // An entry without this key yields null, which equals no name, so it is passed over.
            if (j["event"] == name) out.push_back(j);
        }
        return out;
    }
};

class HostTest : public ::testing::Test {
  protected:
    Engine engine;
    // Built after the engine, so the exact line counts below leave out anything logged while the
    // engine was being constructed.
    LogCapture log;
    // Does not own the host; the global slot does once SetUp has run.
    ScriptedHost* host = nullptr;

    void SetUp() override {
        auto h = std::make_unique<ScriptedHost>();
        // Taken before the move, which leaves h empty.
        host = h.get();
        Host::Install(std::move(h));
    }
    // Runs before the fixture's members are destroyed, so the host is out of the slot while the
    // engine still exists.
    void TearDown() override { Host::Install(nullptr); }

    // Looks the activity up afresh on each call, so the result reflects the host and its state at
    // that moment. An absent activity gives an empty reference.
    HostObjectRef Activity() {
        auto cls = Host::Current().OpenClass(host->Settings().playerClass);
        return Host::Current().GetStaticObjectField(cls, host->Settings().activityField);
    }
    Receiver* MakeReceiver(const std::string& name = "AndroidObj") {
        return GameObject::Create(name)->AddComponent<Receiver>();
    }
};

TEST_F(HostTest, ClassAndActivityResolveOnlyUnderTheirNames) {
    auto cls = Host::Current().OpenClass(host->Settings().playerClass);
    EXPECT_TRUE(cls);
    EXPECT_FALSE(Host::Current().OpenClass("com.example.Other"));
    // A known class with an unknown field, and below it an empty class with the right field: both
    // give an empty reference, so lookups can be chained and only the last result tested.
    EXPECT_FALSE(Host::Current().GetStaticObjectField(cls, "otherField"));
    EXPECT_FALSE(
        Host::Current().GetStaticObjectField(HostClassRef{}, host->Settings().activityField));
    EXPECT_TRUE(Activity());
}

TEST_F(HostTest, CallsReachTheActivityWithTheirArguments) {
    auto jo = Activity();
    EXPECT_TRUE(Host::Current().CallVoid(jo, "GameVideo1", {"1"}));
    EXPECT_TRUE(Host::Current().CallVoid(jo, "ChaPing"));
    ASSERT_EQ(host->Calls().size(), 2u);
    EXPECT_EQ(host->Calls()[0].method, "GameVideo1");
    EXPECT_THAT(host->Calls()[0].args, ElementsAre("1"));
    EXPECT_TRUE(host->Calls()[1].args.empty());
}

TEST_F(HostTest, WithoutAnActivityNothingIsSent) {
    // From here the field lookup comes back empty, and a call through the empty reference returns
    // false without being recorded.
    host->SetActivityPresent(false);
    auto jo = Activity();
    EXPECT_FALSE(jo);
    EXPECT_FALSE(Host::Current().CallVoid(jo, "ChaPing"));
    EXPECT_TRUE(host->Calls().empty());
}

TEST_F(HostTest, ReferencesGoStaleWhenAnotherHostIsInstalled) {
    auto jo = Activity();
    ASSERT_TRUE(jo);
    // Install hands back the previous host. Keeping it alive in old lets the last line show that
    // the refused call did not reach it either.
    auto old = Host::Install(std::make_unique<ScriptedHost>());
    // The variable itself was not touched: a reference counts as valid only while the host that
    // issued it is installed.
    EXPECT_FALSE(jo);
    EXPECT_FALSE(Host::Current().CallVoid(jo, "ChaPing"));
    EXPECT_TRUE(static_cast<ScriptedHost&>(*old).Calls().empty());
}

TEST_F(HostTest, NullHostHasNothing) {
    // Clearing the slot still leaves Current() usable; it then answers every lookup here with an
    // empty reference.
    Host::Install(nullptr);
    auto cls = Host::Current().OpenClass(HostSettings{}.playerClass);
    EXPECT_FALSE(cls);
    EXPECT_FALSE(Host::Current().CallVoid(
        Host::Current().GetStaticObjectField(cls, "currentActivity"), "ChaPing"));
}

TEST_F(HostTest, CallsAndMessagesAreTraced) {
    // Opened before the first call, since only what happens while the trace is open ends up in the
    // file.
    TraceFile trace;
    auto* receiver = MakeReceiver();
    Host::Current().CallVoid(Activity(), "GameVideo1", {"1"});
    host->Send("AndroidObj", "AdSuccessCallBack", "1");
    engine.Frame(0.02f);
    EXPECT_THAT(receiver->received, ElementsAre("1"));
    auto calls = trace.Events("host_call");
    // The class and field lookups inside Activity() add no entry of this kind; only the method
    // call does.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["method"], "GameVideo1");
    EXPECT_EQ(calls[0]["args"], nlohmann::json::array({"1"}));
    auto messages = trace.Events("host_message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["object"], "AndroidObj");
    EXPECT_EQ(messages[0]["method"], "AdSuccessCallBack");
    EXPECT_EQ(messages[0]["arg"], "1");
}

TEST_F(HostTest, MessagesArriveInTheNextFrame) {
    auto* receiver = MakeReceiver();
    engine.Frame(0.02f);
    // True means accepted into the queue, not delivered. The text outside ASCII has to come
    // through unchanged.
    EXPECT_TRUE(host->Send("AndroidObj", "AdSuccessCallBack", "中文也可以"));
    EXPECT_TRUE(receiver->received.empty());
    engine.Frame(0.02f);
    EXPECT_THAT(receiver->received, ElementsAre("中文也可以"));
}

TEST_F(HostTest, RepliesAnswerCallsAsTheHostWould) {
    auto* receiver = MakeReceiver();
    // The reply takes the same route as any host message, so it waits for the next frame. The
    // handler reads the first argument unchecked, so this method must be called with at least one.
    host->OnCall("GameVideo1", [this](const HostCall& call) {
        host->Send("AndroidObj", "AdSuccessCallBack", call.args[0]);
    });
    Host::Current().CallVoid(Activity(), "GameVideo1", {"7"});
    engine.Frame(0.02f);
    EXPECT_THAT(receiver->received, ElementsAre("7"));
}

struct MalformedCase {
    // Used as the generated test name, so it may hold only letters and digits and must be unique.
    const char* label;
    std::string object, method, arg;
};
// Found by the test framework through the argument's namespace. It prints the label in place of
// the contents, which include control characters, invalid UTF-8 and a 5000 character text.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.label;
}

class MalformedMessageTest : public HostTest,
                             public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedMessageTest, IsLoggedAndDropped) {
    const auto& c = GetParam();
    auto* receiver = MakeReceiver();
    // Refused on sending: the result is false and the queue stays empty, so nothing depends on the
    // frame that follows.
    EXPECT_FALSE(host->Send(c.object, c.method, c.arg));
    EXPECT_EQ(engine.QueuedMessages(), 0u);
    engine.Frame(0.02f);
    EXPECT_TRUE(receiver->received.empty());
    // Exactly one line for each refused message, so one bad input does not flood the log.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("host message dropped"));
}

// Each row spoils one field and keeps the other two valid, so a refusal can be traced to that
// field. The row with a NUL gives its length explicitly, because a string built from the bare
// literal would end before it. The four UTF-8 rows break the encoding in different ways, as their
// labels say.
INSTANTIATE_TEST_SUITE_P(
    Host, MalformedMessageTest,
    ::testing::Values(
        MalformedCase{"EmptyObject", "", "AdSuccessCallBack", "1"},
        MalformedCase{"OverlongObject", std::string(200, 'A'), "AdSuccessCallBack", "1"},
        MalformedCase{"ControlInObject", "Android\nObj", "AdSuccessCallBack", "1"},
        MalformedCase{"EmptyMethod", "AndroidObj", "", "1"},
        MalformedCase{"SpaceInMethod", "AndroidObj", "Ad Success", "1"},
        MalformedCase{"MethodStartsWithDigit", "AndroidObj", "1Ad", "1"},
        MalformedCase{"ArgNotUtf8", "AndroidObj", "AdSuccessCallBack", "\xff\xfe"},
        MalformedCase{"ArgTruncatedUtf8", "AndroidObj", "AdSuccessCallBack", "\xe4\xb8"},
        MalformedCase{"ArgOverlongUtf8", "AndroidObj", "AdSuccessCallBack", "\xc0\xb1"},
        MalformedCase{"ArgSurrogate", "AndroidObj", "AdSuccessCallBack", "\xed\xa0\x80"},
        MalformedCase{"ArgWithNul", "AndroidObj", "AdSuccessCallBack", std::string("1\0", 2)},
        MalformedCase{"ArgTooLong", "AndroidObj", "AdSuccessCallBack", std::string(5000, '1')}),
    [](const auto& row) { return std::string(row.param.label); });

TEST_F(HostTest, MessageToAnUnknownObjectIsLoggedAndDropped) {
    // The name is well formed, so sending succeeds. Whether such an object exists is settled only
    // at delivery, which is why the log is read after the frame.
    EXPECT_TRUE(host->Send("Nobody", "AdSuccessCallBack", "1"));
    engine.Frame(0.02f);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_THAT(log.lines.back(), HasSubstr("Nobody"));
}

// The desktop host on the virtual clock.
class DesktopHostTest : public ::testing::Test {
  protected:
    Engine engine;
    LogCapture log;
    DesktopHost* host = nullptr;
    Receiver* receiver = nullptr;
    // Stays valid for the whole test, as long as no other host is installed.
    HostObjectRef jo;

    void SetUp() override {
        auto h = std::make_unique<DesktopHost>();
        host = h.get();
        // Ties the host to the engine's frames, which is what moves a video forward in these
        // tests; real time plays no part.
        host->AttachTo(engine);
        Host::Install(std::move(h));
        receiver = GameObject::Create("AndroidObj")->AddComponent<Receiver>();
        auto cls = Host::Current().OpenClass(HostSettings{}.playerClass);
        jo = Host::Current().GetStaticObjectField(cls, "currentActivity");
        // A failed ASSERT in SetUp keeps the test body from running with an empty reference.
        ASSERT_TRUE(jo);
    }
    // Takes the host out while the engine it is attached to is still alive.
    void TearDown() override { Host::Install(nullptr); }
};

TEST_F(DesktopHostTest, WatchedVideoReportsSuccessWithItsEventType) {
    Host::Current().CallVoid(jo, "GameVideo1", {"1"});
    ASSERT_NE(host->CurrentVideo(), nullptr);
    EXPECT_EQ(host->CurrentVideo()->SecondsLeft(), 5);
    engine.RunFor(2.5, 0.02f);
    // Half of the 5 s is left, 2.5 s, and it is shown as 3: the countdown rounds up, so it does
    // not show 0 while the video still plays.
    EXPECT_EQ(host->CurrentVideo()->SecondsLeft(), 3);
    engine.RunFor(2.4, 0.02f);
    // At 4.9 s the video is still on and nothing has been granted; the 0.2 s below passes the end
    // and leaves frames for the message to arrive.
    EXPECT_NE(host->CurrentVideo(), nullptr);
    EXPECT_TRUE(receiver->received.empty());
    engine.RunFor(0.2, 0.02f);
    EXPECT_EQ(host->CurrentVideo(), nullptr);
    EXPECT_THAT(receiver->received, ElementsAre("1"));
    engine.RunFor(10.0, 0.02f);
    // Ten more seconds add nothing, so a watched video is rewarded once.
    EXPECT_THAT(receiver->received, ElementsAre("1"));
}

TEST_F(DesktopHostTest, ClosedVideoReportsNothing) {
    Host::Current().CallVoid(jo, "GameVideo1", {"1"});
    engine.RunFor(2.0, 0.02f);
    EXPECT_TRUE(host->CloseVideo());
    // With no video left to close the result is false, so a caller can tell whether it stopped
    // anything.
    EXPECT_FALSE(host->CloseVideo());
    // Runs well past the point where the video would have ended, to show that closing also dropped
    // its reward.
    engine.RunFor(10.0, 0.02f);
    EXPECT_TRUE(receiver->received.empty());
}

TEST_F(DesktopHostTest, SecondRequestWhilePlayingIsIgnored) {
    Host::Current().CallVoid(jo, "GameVideo1", {"1"});
    engine.RunFor(3.0, 0.02f);
    Host::Current().CallVoid(jo, "GameVideo1", {"0"});
    EXPECT_EQ(host->CurrentVideo()->eventArg, "1");
    // The total is 5.2 s, just past the end of the first video. Had the second request restarted
    // the countdown at 3 s, 2.8 s would still be left here.
    engine.RunFor(2.2, 0.02f);
    EXPECT_THAT(receiver->received, ElementsAre("1"));
    EXPECT_EQ(host->CurrentVideo(), nullptr);
}

TEST_F(DesktopHostTest, VideoRequestWithoutItsArgumentPlaysNothing) {
    // The argument is what would be reported back, so without it no video starts and a log line is
    // written.
    Host::Current().CallVoid(jo, "GameVideo1", {});
    EXPECT_EQ(host->CurrentVideo(), nullptr);
    EXPECT_FALSE(log.lines.empty());
}

TEST_F(DesktopHostTest, InterstitialAndBannerAreCountedAndLogged) {
    Host::Current().CallVoid(jo, "ChaPing");
    Host::Current().CallVoid(jo, "ChaPing");
    EXPECT_FALSE(host->BannerShown());
    Host::Current().CallVoid(jo, "ShowBanner");
    EXPECT_EQ(host->InterstitialCount(), 2);
    EXPECT_TRUE(host->BannerShown());
    // One line for each of the three calls; the setup itself logs nothing.
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(HostSettingsTest, BadFieldsKeepTheirDefaultsWithALogLine) {
    LogCapture log;
    // A wrong type, an empty string and a negative length are each turned down on their own, while
    // the valid videoMethod beside them is still taken.
    auto s = HostSettings::FromJson(nlohmann::json{{"playerClass", 5},
                                                   {"messageObject", ""},
                                                   {"videoSeconds", -1},
                                                   {"videoMethod", "Video"}},
                                    "host.json");
    // Comparing with a default-built object keeps this test right when a default value changes.
    HostSettings d;
    EXPECT_EQ(s.playerClass, d.playerClass);
    EXPECT_EQ(s.messageObject, d.messageObject);
    EXPECT_EQ(s.videoSeconds, d.videoSeconds);
    EXPECT_EQ(s.videoMethod, "Video");
    EXPECT_EQ(log.lines.size(), 3u);
    // The second argument of FromJson is the source's name, and each complaint repeats it to show
    // where the bad value came from.
    for (auto& line : log.lines) EXPECT_THAT(line, HasSubstr("host.json"));
}

TEST(HostSettingsTest, ReadsEveryField) {
    auto s = HostSettings::FromJson(nlohmann::json{{"playerClass", "a.B"},
                                                   {"activityField", "act"},
                                                   {"messageObject", "Obj"},
                                                   {"successMethod", "Ok"},
                                                   {"interstitialMethod", "I"},
                                                   {"bannerMethod", "B"},
                                                   {"videoSeconds", 3}},
                                    "x");
    EXPECT_EQ(s.playerClass, "a.B");
    EXPECT_EQ(s.activityField, "act");
    EXPECT_EQ(s.messageObject, "Obj");
    EXPECT_EQ(s.successMethod, "Ok");
    EXPECT_EQ(s.interstitialMethod, "I");
    EXPECT_EQ(s.bannerMethod, "B");
    // Given as a JSON integer and read into a float, so whole numbers are accepted for the length.
    EXPECT_EQ(s.videoSeconds, 3.0f);
}

}  // namespace

#include "engine/host/HostFactory.h"

namespace {

TEST(HostFactoryTest, FlagNamesPickTheBackend) {
    HostSettings s;
    // Differs from the 5 s seen with default settings, so finding it in the desktop host proves
    // that the settings were passed on.
    s.videoSeconds = 3.0f;
    auto desktop = CreateHost("desktop", s);
    ASSERT_NE(dynamic_cast<DesktopHost*>(desktop.get()), nullptr);
    EXPECT_EQ(static_cast<DesktopHost&>(*desktop).Settings().videoSeconds, 3.0f);
    // The temporary host lives until the end of the full expression, long enough for the cast; the
    // comparison needs only the resulting pointer.
    EXPECT_NE(dynamic_cast<FreeHost*>(CreateHost("free", s).get()), nullptr);
    EXPECT_NE(dynamic_cast<ScriptedHost*>(CreateHost("scripted", s).get()), nullptr);
    EXPECT_NE(dynamic_cast<NullHost*>(CreateHost("none", s).get()), nullptr);
    // Ties the published list of names to the factory: a name listed without a host behind it
    // fails here.
    for (auto kind : HostKinds) EXPECT_NE(CreateHost(kind, s), nullptr) << kind;
    // Unknown names, other letter case and the empty string give a null pointer, not the null
    // host, so the caller has to check the result. The null host is had only by asking for "none".
    EXPECT_EQ(CreateHost("android", s), nullptr);
    EXPECT_EQ(CreateHost("Desktop", s), nullptr);
    EXPECT_EQ(CreateHost("", s), nullptr);
}

// The ad-free host: videos succeed in the next frame with their own event type; nothing
// else the game asks for answers, yet every call is traced.
TEST(FreeHostTest, EveryVideoSucceedsAtOnceAndAdsShowNothing) {
    Engine engine;
    LogCapture log;
    TraceFile trace;
    auto h = std::make_unique<FreeHost>();
    // Kept for reading the counter later; ownership moves into the slot on the next line.
    FreeHost* host = h.get();
    Host::Install(std::move(h));
    auto* receiver = GameObject::Create("AndroidObj")->AddComponent<Receiver>();
    auto jo = Host::Current().GetStaticObjectField(
        Host::Current().OpenClass(HostSettings{}.playerClass), "currentActivity");
    ASSERT_TRUE(jo);

    Host::Current().CallVoid(jo, "ChaPing");
    Host::Current().CallVoid(jo, "ShowBanner");
    Host::Current().CallVoid(jo, "GameVideo1", {"1"});
    Host::Current().CallVoid(jo, "GameVideo1", {"0"});
    Host::Current().CallVoid(jo, "GameVideo1", {});  // malformed: nothing granted
    EXPECT_TRUE(receiver->received.empty()) << "host messages arrive in the next frame";
    engine.Frame(0.02f);
    // Both rewards arrive in the same frame and in the order of the requests, each with its own
    // argument.
    EXPECT_THAT(receiver->received, ElementsAre("1", "0"));
    EXPECT_EQ(host->GrantedVideos(), 2);
    // All five calls are traced, the malformed one included, but only the two granted videos
    // produce a message.
    EXPECT_EQ(trace.Events("host_call").size(), 5u);
    EXPECT_EQ(trace.Events("host_message").size(), 2u);
    engine.RunFor(10.0, 0.02f);
    EXPECT_THAT(receiver->received, ElementsAre("1", "0"));
    // There is no fixture here to do it, so the slot is emptied by hand before the local engine is
    // destroyed.
    Host::Install(nullptr);
}

}  // namespace
