/*
 * Drives audio sources frame by frame on the engine's virtual clock and checks when they play,
 * pause, stop and report it. The fixture installs a silent AudioSystem in an engine; sources made
 * on game objects play through it, and RunFor moves the time on without real waiting. What
 * happened is read from three places: the source itself, the system's history of play and stop
 * events, and the log or trace file. Clips are mostly silent ones that have a length and no
 * samples, so the expected end of a sound is plain arithmetic.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

using namespace engine;
using namespace audiotest;
using Kind = AudioSystem::Event::Kind;

namespace {

// The step in seconds; a clip of 0.3 s lasts 15 of these frames.
constexpr float Dt = 0.02f;

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        listener =
            Log::AddListener([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
        // Ties the system to the engine, so the frames a test runs also move the sounds on.
        audio.Install(engine);
    }
    void TearDown() override {
        // The listener refers to this fixture and must not outlive it.
        Log::RemoveListener(listener);
        Log::SetQuiet(false);
    }
    // The object's name matters: it serves as the channel name of a source whose own channel field
    // was left alone.
    AudioSource* Channel(const std::string& name) {
        return GameObject::Create(name)->AddComponent<AudioSource>();
    }
    std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        // The trace holds one JSON object to a line. Other events are dropped, so tests can count
        // sounds by index.
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "sound" || j["event"] == "sound_stop") out.push_back(j);
        }
        return out;
    }

    std::vector<std::string> lines;
    int listener = 0;
    // The engine is declared before the audio system and so is destroyed after it.
    Engine engine;
    AudioSystem audio{AudioSystem::Mode::Silent};
    std::shared_ptr<AudioClip> click = AudioClip::MakeSilent("Audios/ButtonClick", 0.3);
    std::shared_ptr<AudioClip> spray = AudioClip::MakeSilent("Audios/Audio_A", 1.0);
};

TEST_F(AudioSourceTest, ClipStopsAfterItsLengthOnTheVirtualClock) {
    auto* ui = Channel("uiAudio");
    ui->SetClip(click);
    ui->Play();
    EXPECT_TRUE(ui->IsPlaying());
    // 14 frames bring the clip to 0.28 s of its 0.3 s; the one frame after that ends it. Once it
    // has ended, Time is back at zero.
    engine.RunFor(0.28, Dt);
    EXPECT_TRUE(ui->IsPlaying());
    EXPECT_NEAR(ui->Time(), 0.28, 1e-5);
    engine.RunFor(0.02, Dt);
    EXPECT_FALSE(ui->IsPlaying()) << "0.3 s clip after 15 frames of 0.02 s";
    EXPECT_EQ(ui->Time(), 0.0);
}

TEST_F(AudioSourceTest, LoopingClipPlaysUntilStopped) {
    auto* source = Channel("audioSource");
    source->SetClip(spray);
    source->loop = true;
    source->Play();
    // 10.3 s on a clip of 1 s is ten rounds and 0.3 s. The tolerance is wider than elsewhere
    // because 515 steps add up their rounding.
    engine.RunFor(10.3, Dt);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.3, 1e-4) << "ten whole loops and 0.3 s in";
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayStartsAgainFromTheBeginning) {
    auto* source = Channel("footAudio");
    source->SetClip(spray);
    source->Play();
    engine.RunFor(0.8, Dt);
    // Had this call been ignored because the clip was already playing, the sound would have ended
    // at 1.0 s, well before the check after the next 0.8 s.
    source->Play();
    engine.RunFor(0.8, Dt);
    EXPECT_TRUE(source->IsPlaying()) << "restarted at 0.8 s, so 0.8 s into a 1 s clip";
    engine.RunFor(0.2, Dt);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseKeepsThePlace) {
    auto* source = Channel("bgAudio");
    source->SetClip(spray);
    source->Play();
    engine.RunFor(0.4, Dt);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // Five seconds, far more than the clip's length, pass without moving its position. After
    // UnPause 0.58 s lead to 0.98 s, and one more frame reaches the end at 1.0 s.
    engine.RunFor(5.0, Dt);
    EXPECT_TRUE(source->IsPaused());
    EXPECT_NEAR(source->Time(), 0.4, 1e-5);
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    engine.RunFor(0.58, Dt);
    EXPECT_TRUE(source->IsPlaying());
    engine.RunFor(0.02, Dt);
    EXPECT_FALSE(source->IsPlaying());
}

// Setting a clip on a playing source stops it at once and does not start the new one; Play has to
// follow. The history shows this as play, stop, play.
TEST_F(AudioSourceTest, NewClipOnAChannelReplacesTheOnePlaying) {
    auto* ui = Channel("uiAudio");
    auto* other = Channel("winAudio");
    other->SetClip(spray);
    other->Play();

    auto nozzle = AudioClip::MakeSilent("Audios/Nozzle", 2.0);
    ui->SetClip(nozzle);
    ui->Play();
    engine.RunFor(0.1, Dt);
    // The game's PlayUIAudio: set the clip, then play from the beginning.
    ui->SetClip(click);
    EXPECT_FALSE(ui->IsPlaying()) << "the nozzle sound does not go on under the click";
    ui->Play();
    EXPECT_TRUE(ui->IsPlaying());
    // 0.3 s is the whole click, while the 2 s nozzle clip would still be going. The click ends by
    // itself here, and that adds no stop event to the list expected below.
    engine.RunFor(0.3, Dt);
    EXPECT_FALSE(ui->IsPlaying()) << "the click's length counts now, not the nozzle's";
    EXPECT_TRUE(other->IsPlaying()) << "another channel is untouched";

    std::vector<std::pair<Kind, std::string>> seen;
    for (auto& e : audio.History())
        if (e.channel == "uiAudio") seen.emplace_back(e.kind, e.clip);
    std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::Play, "Audios/Nozzle"}, {Kind::Stop, ""}, {Kind::Play, "Audios/ButtonClick"}};
    EXPECT_EQ(seen, expected);
}

// One source gets its channel name from its object, the other from its channel field, which goes
// before the object's name "Player".
TEST_F(AudioSourceTest, PlayAndStopAreTracedWithTheirChannel) {
    TempDir dir("jw-audio-trace");
    auto file = dir.Path() / "trace.jsonl";
    ASSERT_TRUE(Trace::Open(file));
    auto* named = Channel("bgAudio");
    named->SetClip(spray);
    named->loop = true;
    auto* explicitChannel = Channel("Player");
    explicitChannel->channel = "spray";
    explicitChannel->SetClip(click);

    named->Play();
    engine.RunFor(0.5, Dt);
    explicitChannel->Play();
    named->Stop();
    named->Stop();  // already quiet: not an event
    // One second outlasts the 0.3 s click, so the Stop after it finds nothing playing.
    engine.RunFor(1.0, Dt);
    explicitChannel->Stop();  // ran out long ago: not an event either
    // Closed before reading, so that the lines are in the file.
    Trace::Close();

    auto events = ReadTrace(file);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "sound");
    EXPECT_EQ(events[0]["channel"], "bgAudio");
    EXPECT_EQ(events[0]["clip"], "Audios/Audio_A");
    EXPECT_EQ(events[0]["loop"], true);
    EXPECT_EQ(events[0]["t"], 0.0);
    EXPECT_EQ(events[1]["event"], "sound");
    EXPECT_EQ(events[1]["channel"], "spray");
    EXPECT_EQ(events[1]["clip"], "Audios/ButtonClick");
    EXPECT_EQ(events[1]["loop"], false);
    // The time in the trace is that of the virtual clock, so the second sound stands at the half
    // second that was run before it.
    EXPECT_NEAR(events[1]["t"].get<double>(), 0.5, 1e-5);
    EXPECT_EQ(events[2]["event"], "sound_stop");
    EXPECT_EQ(events[2]["channel"], "bgAudio");
    EXPECT_EQ(events[2].size(), 3u) << events[2].dump();
}

// Play without a clip is not an error for the caller: nothing starts, nothing enters the history,
// and two calls give one message.
TEST_F(AudioSourceTest, NoClipPlaysNothingAndSaysSoOnce) {
    auto* source = Channel("footAudio");
    source->Play();
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(audio.History().empty());
    int mentions = 0;
    for (auto& l : lines)
        if (l.find("'footAudio' has no clip") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1);
}

TEST_F(AudioSourceTest, MissingClipFromResourcesLeavesTheChannelSilent) {
    TempDir dir("jw-audio-missing");
    Resources::SetRoot(dir.Path());
    RegisterAudioLoaders();
    auto* source = Channel("winAudio");
    source->SetClip(Resources::Load<AudioClip>("Audios/Win"));
    // The failed load has logged its own line by now; clearing the list leaves the one from Play
    // to be counted.
    lines.clear();
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(lines.size(), 1u);
    // TearDown does not reset Resources in this fixture, and its root is about to be removed with
    // the temporary folder.
    Resources::Reset();
}

TEST_F(AudioSourceTest, PlayOnAwakeFollowsActivation) {
    auto* go = GameObject::Create("bgAudio");
    // Made inactive before the component is added, so that the clip and playOnAwake are in place
    // when the object first becomes active.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(spray);
    source->loop = true;
    source->playOnAwake = true;
    EXPECT_FALSE(source->IsPlaying());
    go->SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
    go->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    // One play from switching the object on and one stop from switching it off.
    ASSERT_EQ(audio.History().size(), 2u);
    EXPECT_EQ(audio.History().back().kind, Kind::Stop);
}

TEST_F(AudioSourceTest, InactiveSourceDoesNotPlay) {
    auto* go = GameObject::Create("uiAudio");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(click);
    go->SetActive(false);
    // The call is dropped and not kept for later, and the history does not mention it.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(audio.History().empty());
}

TEST_F(AudioSourceTest, MuteKeepsPlayingAndVolumeIsClamped) {
    auto* source = Channel("bgAudio");
    source->SetClip(spray);
    // Volume is held between 0 and 1: 1.7 becomes 1 and -1 becomes 0. Neither zero volume nor mute
    // keeps Play from working, so game code can still wait for the end of a muted sound.
    source->SetVolume(1.7f);
    EXPECT_EQ(source->Volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_EQ(source->Volume(), 0.0f);
    source->SetMute(true);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceStopsIt) {
    auto* go = GameObject::Create("footAudio");
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(spray);
    // Looping rules out that the sound simply ran out; the stop can come from the destruction
    // alone.
    source->loop = true;
    source->Play();
    GameObject::Destroy(go);
    // The stop is looked for after a frame has run, which gives the destruction time to take
    // effect. The event still has to know the channel name of the object that is gone.
    engine.Frame(Dt);
    ASSERT_EQ(audio.History().size(), 2u);
    EXPECT_EQ(audio.History().back().kind, Kind::Stop);
    EXPECT_EQ(audio.History().back().channel, "footAudio");
}

// A plain TEST and not the fixture, because the fixture holds an AudioSystem of its own for its
// whole life.
TEST(AudioSourceWithoutSystem, StaysQuietAndOutlivesTheSystem) {
    Log::SetQuiet(true);
    Engine engine;
    auto* source = GameObject::Create("uiAudio")->AddComponent<AudioSource>();
    source->SetClip(AudioClip::MakeSilent("Audios/ButtonClick", 0.3));
    {
        // The system is not installed in the engine here; being alive is enough for the source to
        // find it. It is destroyed at the end of this block while the source is still playing, so
        // the source must not keep using it.
        AudioSystem audio(AudioSystem::Mode::Silent);
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
    }
    EXPECT_EQ(AudioSystem::TryCurrent(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();  // no system: nothing happens, nothing breaks
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    Log::SetQuiet(false);
}

TEST_F(AudioSourceTest, FieldsComeFromAPrefab) {
    TempDir dir("jw-audio-prefab");
    Resources::SetRoot(dir.Path());
    // Both registrations have to come before the prefab is used: one lets "Audios/Win" be loaded
    // as a clip, the other makes the type "AudioSource" known.
    RegisterAudioLoaders();
    RegisterAudioComponents();
    WavSpec win;
    win.frames = 22050 * 2;
    WriteFile(dir.Path() / "Audios/Win.wav", MakeWav(win));
    auto prefab = Prefab::Parse(R"({
        "name": "GameManager",
        "children": [{
            "name": "WinAudio",
            "components": [{"type": "AudioSource", "clip": "Audios/Win", "channel": "winAudio",
                            "volume": 0.5, "loop": true, "playOnAwake": true, "mute": true}]
        }]
    })",
                                "Test.prefab.json");
    ASSERT_TRUE(prefab);
    // Instantiating wakes the copy, so the sound starts here without a call to Play. The fields
    // must be filled in before that, or there would be no clip to play.
    GameObject* root = prefab->Instantiate();
    ASSERT_TRUE(root);
    auto* source = root->FindChild("WinAudio")->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->Clip());
    EXPECT_EQ(source->Clip()->Path(), "Audios/Win");
    EXPECT_EQ(source->channel, "winAudio");
    EXPECT_EQ(source->Volume(), 0.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->Mute());
    EXPECT_TRUE(source->IsPlaying()) << "played on awake";
    ASSERT_FALSE(audio.History().empty());
    // The channel from the file is used and not the object's name, which differs by its capital W.
    EXPECT_EQ(audio.History().front().channel, "winAudio");
    // Component types and resources are shared by the whole process and would otherwise reach into
    // later tests.
    ComponentRegistry::Reset();
    Resources::Reset();
}

}  // namespace
