/*
 * Exercises the SDL_mixer backend from clip loading to channel control, and the opening and
 * closing of the device itself. The fixture tests load generated WAV files while the fixture's
 * system is open and drive them through Play, Pause, Stop and Release. The standalone tests build
 * their own systems, because they check clips and SDL's audio subsystem before, between and after
 * system lifetimes. Order matters: the driver variable has to be set before a system is built, and
 * a clip has decoded data here only while a device is open.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace audiotest;

namespace {

// The SDL_mixer backend on SDL's dummy output: real decoding and mixer channels, no
// speakers. The dummy device consumes sound in real time, so only what holds at once is
// checked here; clip lengths on the clock are the silent backend's tests.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // SDL reads the driver variable as its audio starts, so it is set just around this
        // construction and does not leak into later tests. Auto falls back to silence when no
        // device opens, which is why IsSilent decides whether to skip.
        audio = std::make_unique<AudioSystem>(AudioSystem::Mode::Auto);
        ::unsetenv("SDL_AUDIODRIVER");
        // A skip in SetUp keeps the test body from running, but TearDown still runs and turns the
        // log back on.
        if (audio->IsSilent()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    }
    void TearDown() override {
        // The system closes before the log is unmuted and before the temporary directory is
        // destroyed.
        audio.reset();
        Log::SetQuiet(false);
    }
    // Writes a WAV of the given length and loads it as "Audios/<name>". The frame count is
    // truncated to a whole number: 0.5 s at 22050 gives 11025 frames. The name is also the file
    // name, so clips used together need different ones, or the second write would replace the
    // first clip's file.
    std::shared_ptr<AudioClip> Wav(double seconds, const std::string& name = "clip") {
        WavSpec spec;
        spec.rate = 22050;
        spec.frames = static_cast<std::uint32_t>(seconds * spec.rate);
        WriteFile(dir.Path() / (name + ".wav"), MakeWav(spec));
        return AudioClip::LoadFile(dir.Path() / (name + ".wav"), "Audios/" + name);
    }
    TempDir dir{"jw-audio-mixer"};
    std::unique_ptr<AudioSystem> audio;
};

TEST_F(MixerTest, DecodesAndPlaysOnAMixerChannel) {
    EXPECT_EQ(audio->ActiveMode(), AudioSystem::Mode::Mixer);
    EXPECT_TRUE(AudioSystem::MixerOpen());
    auto clip = Wav(5.0);
    ASSERT_TRUE(clip);
    ASSERT_NE(clip->Chunk(), nullptr) << "decoded as it loaded";

    auto a = AudioSystem::NewChannelKey();
    auto b = AudioSystem::NewChannelKey();
    // Both channels play the same clip, so the checks below also show that pausing or stopping one
    // leaves the other's playback alone.
    audio->Play(a, "bgAudio", clip, true, 0.5f);
    audio->Play(b, "uiAudio", clip, false, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b));
    audio->Pause(a);
    EXPECT_TRUE(audio->IsPaused(a));
    EXPECT_FALSE(audio->IsPlaying(a));
    audio->UnPause(a);
    EXPECT_TRUE(audio->IsPlaying(a));
    audio->Stop(a);
    EXPECT_FALSE(audio->IsPlaying(a));
    EXPECT_TRUE(audio->IsPlaying(b)) << "channels are independent";
    // Two plays and one stop: Pause and UnPause are not recorded.
    ASSERT_EQ(audio->History().size(), 3u);
    EXPECT_EQ(audio->History().back().kind, AudioSystem::Event::Kind::Stop);
}

TEST_F(MixerTest, ManyChannelsEachGetTheirOwn) {
    auto clip = Wav(5.0);
    ASSERT_TRUE(clip);
    std::vector<AudioSystem::ChannelKey> keys;
    for (int i = 0; i < 40; ++i) {  // more than the mixer starts with
        keys.push_back(AudioSystem::NewChannelKey());
        audio->Play(keys.back(), "c" + std::to_string(i), clip, true, 1.0f);
    }
    // Checked after all forty plays, so adding mixer channels must not have cut off the sounds
    // already running.
    for (auto key : keys) EXPECT_TRUE(audio->IsPlaying(key));
    // The released key gives up its place, and the new key must find one without disturbing the
    // other 39.
    audio->Release(keys.front());
    auto reused = AudioSystem::NewChannelKey();
    audio->Play(reused, "again", clip, true, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(reused));
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_TRUE(audio->IsPlaying(keys[i]));
}

// Music is streamed from its file, not held decoded; the channels behave as before.
TEST_F(MixerTest, ALongClipStreamsAndItsChannelBehavesAsAnyOther) {
    // SDL_mixer plays one music stream at a time, so two clips longer than StreamFrom are needed
    // to reach the case where the stream is already taken.
    auto music = Wav(AudioClip::StreamFrom + 2.0, "music");
    auto other = Wav(AudioClip::StreamFrom + 1.0, "other");
    auto click = Wav(0.5, "click");
    ASSERT_TRUE(music && other && click);
    EXPECT_TRUE(music->Streamed());
    EXPECT_FALSE(click->Streamed());
    EXPECT_NE(music->Music(), nullptr) << "opened as a stream as it loaded";
    EXPECT_FALSE(music->Decoded()) << "and not decoded";
    EXPECT_EQ(click->Music(), nullptr);
    EXPECT_TRUE(click->Decoded());

    auto bg = AudioSystem::NewChannelKey();
    auto second = AudioSystem::NewChannelKey();
    auto ui = AudioSystem::NewChannelKey();
    audio->Play(bg, "bgAudio", music, true, 0.5f);
    audio->Play(ui, "uiAudio", click, false, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(bg));
    EXPECT_TRUE(audio->IsPlaying(ui));
    audio->Pause(bg);
    EXPECT_TRUE(audio->IsPaused(bg));
    EXPECT_TRUE(audio->IsPlaying(ui)) << "pausing the music leaves other channels";
    audio->UnPause(bg);
    EXPECT_TRUE(audio->IsPlaying(bg));
    audio->SetVolume(bg, 0.25f);
    audio->SetMasterVolume(0.5f);
    // Only that the stream keeps playing through both volume changes is checked, not the resulting
    // level.
    EXPECT_TRUE(audio->IsPlaying(bg));

    // A second long clip while the stream is taken plays decoded, on its own channel.
    audio->Play(second, "voice", other, false, 1.0f);
    EXPECT_TRUE(other->Decoded());
    EXPECT_TRUE(audio->IsPlaying(second));
    EXPECT_TRUE(audio->IsPlaying(bg));
    EXPECT_FALSE(music->Decoded()) << "the streamed one still is not";
    audio->Stop(second);
    EXPECT_FALSE(audio->IsPlaying(second));
    EXPECT_TRUE(audio->IsPlaying(bg)) << "stopping the decoded one leaves the stream";

    // Once the stream is given up another long clip takes it.
    audio->Stop(bg);
    EXPECT_FALSE(audio->IsPlaying(bg));
    audio->Play(second, "voice", other, true, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(second));
    audio->Play(bg, "bgAudio", music, true, 1.0f);  // the stream is taken again: decoded
    EXPECT_TRUE(audio->IsPlaying(bg));
    // The roles are now swapped from the first half of the test. Only that both channels play is
    // asserted, not which one holds the stream.
    EXPECT_TRUE(audio->IsPlaying(second));
    audio->Release(second);
    EXPECT_FALSE(audio->IsPlaying(second));
    EXPECT_TRUE(audio->IsPlaying(bg));

    // A channel that streamed plays a short clip as before.
    audio->Play(bg, "bgAudio", click, true, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(bg));

    int plays = 0, stops = 0;
    // Anything that is not a Play counts as a stop. The plays are bg, ui, second, second again, bg
    // again and bg with the click; the stops are second and bg. Releasing a channel, or playing
    // over a clip that is still running, adds no stop.
    for (const auto& e : audio->History()) (e.kind == AudioSystem::Event::Kind::Play ? plays : stops)++;
    EXPECT_EQ(plays, 6);
    EXPECT_EQ(stops, 2);
}

TEST_F(MixerTest, ClipWithoutSamplesKeepsTimeSilently) {
    auto key = AudioSystem::NewChannelKey();
    audio->Play(key, "uiAudio", AudioClip::MakeSilent("Audios/ButtonClick", 0.3), false, 1.0f);
    EXPECT_TRUE(audio->IsPlaying(key));
    // With no samples to hand to the mixer, the end comes from the system's clock. Reaching the
    // length exactly, 0.3 of 0.3 s, already counts as finished.
    audio->Advance(0.3);
    EXPECT_FALSE(audio->IsPlaying(key));
}

#ifdef JW_AUDIO_FIXTURES
TEST_F(MixerTest, DecodesOgg) {
    auto clip = AudioClip::LoadFile(std::filesystem::path(JW_AUDIO_FIXTURES) / "tone.ogg");
    ASSERT_TRUE(clip);
    EXPECT_NE(clip->Chunk(), nullptr);
}
#endif

// A plain TEST, because the fixture would open a device before the clip is loaded, and this clip
// has to outlive two devices in turn.
TEST(MixerReopen, ClipsDecodeAgainForANewDevice) {
    Log::SetQuiet(true);
    TempDir dir("jw-audio-reopen");
    WavSpec spec;
    WriteFile(dir.Path() / "a.wav", MakeWav(spec));
    auto clip = AudioClip::LoadFile(dir.Path() / "a.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Chunk(), nullptr) << "no device open yet";
    // The system dies at the end of each round and closes its device, so the second round shows
    // the same clip getting a chunk again.
    for (int round = 0; round < 2; ++round) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSystem audio(AudioSystem::Mode::Auto);
        ::unsetenv("SDL_AUDIODRIVER");
        if (audio.IsSilent()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
        ASSERT_NE(clip->Chunk(), nullptr);
        auto key = AudioSystem::NewChannelKey();
        audio.Play(key, "bgAudio", clip, true, 1.0f);
        EXPECT_TRUE(audio.IsPlaying(key));
    }
    EXPECT_FALSE(AudioSystem::MixerOpen());
    EXPECT_EQ(clip->Chunk(), nullptr);
    Log::SetQuiet(false);
}


// A device that does not open leaves the program silent, and SDL's audio stays up until the
// system goes (quitting it at once would wait out SDL's device watcher at every start).
TEST(MixerFailure, AFailedOpenHoldsSdlAudioUntilTheSystemGoes) {
    Log::SetQuiet(true);
    // The check after each round expects SDL's audio to be down, which could not hold if something
    // else had it up already.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL's audio is already up";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    // A trial start tells whether this SDL has the ALSA driver. SDL counts these starts, so a
    // successful one is paired with a quit to bring the count back to zero.
    const bool alsa = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (alsa) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ::unsetenv("SDL_AUDIODRIVER");
    if (!alsa) GTEST_SKIP() << "no ALSA driver in this SDL";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ::setenv("SDL_AUDIODRIVER", "alsa", 1);
        ::setenv("AUDIODEV", "jw-no-such-device", 1);
        {
            // The driver exists but the named device does not, so SDL's audio comes up while
            // opening the device fails.
            AudioSystem audio(AudioSystem::Mode::Auto);
            ::unsetenv("SDL_AUDIODRIVER");
            ::unsetenv("AUDIODEV");
            if (!audio.IsSilent()) GTEST_SKIP() << "the device opened after all";
            EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "held while the system lives";
            EXPECT_FALSE(AudioSystem::MixerOpen());
            // A second system overlaps the first, so the zero expected after the scope holds only
            // if neither leaves a hold behind.
            AudioSystem second(AudioSystem::Mode::Auto);
            EXPECT_TRUE(second.IsSilent());
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "every failed open gave SDL's audio back";
    }
    Log::SetQuiet(false);
}

}  // namespace
