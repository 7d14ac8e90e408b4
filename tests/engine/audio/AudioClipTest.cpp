/*
 * Checks that a clip learns its length, channel count and sample rate from the bytes of a WAV or
 * Ogg file, and that a damaged file gives nothing but a log line. The bytes come from the builders
 * in AudioFixtures.h, are written to a temporary folder and are read back through
 * AudioClip::LoadFile or, by path, through Resources. A log listener gathers messages in a list,
 * which tests clear before the step whose messages they count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace audiotest;

namespace {

class AudioClipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // The listener still receives messages while the log is quiet, which the counts of lines
        // rely on.
        listener =
            Log::AddListener([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it has to go before the fixture does.
        // Resources is reset because one test points it at the temporary folder.
        Log::RemoveListener(listener);
        Log::SetQuiet(false);
        Resources::Reset();
    }
    // The name may contain folders, which WriteFile creates. Writing the same name again replaces
    // the old bytes.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        auto path = dir.Path() / name;
        WriteFile(path, bytes);
        return path;
    }
    TempDir dir{"jw-audio-clip"};
    std::vector<std::string> lines;
    int listener = 0;
};

struct WavCase {
    const char* name;
    WavSpec spec;
    double length;
    int channels;
};

// The length is frames divided by rate: 11025 / 22050 is 0.5 s for the defaults, 4000 / 8000 is
// 0.5 s for the stereo file and 96000 / 48000 is 2 s for the float one.
TEST_F(AudioClipTest, WavLengthComesFromTheFile) {
    WavSpec mono;
    WavSpec stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 8000;
    stereo8.frames = 4000;
    WavSpec float32;
    // Format 3 is IEEE float in a WAV header.
    float32.format = 3;
    float32.bits = 32;
    float32.rate = 48000;
    float32.frames = 48000 * 2;
    WavSpec withList = mono;
    withList.extraChunk = true;
    WavSpec cut = mono;
    // This declares 44100 bytes, or 22050 frames of two bytes, that are not in the file. The
    // length has to follow the bytes present and not the header.
    cut.missingBytes = 22050 * 2;  // says 1.5 s, holds 0.5 s

    const WavCase cases[] = {
        {"16-bit mono", mono, 0.5, 1},     {"8-bit stereo", stereo8, 0.5, 2},
        {"32-bit float", float32, 2.0, 1}, {"odd chunk before data", withList, 0.5, 1},
        {"data cut short", cut, 0.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument becomes the clip's path, and its last segment becomes the name.
        auto clip = AudioClip::LoadFile(Write("clip.wav", MakeWav(c.spec)), "Audios/Clip");
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->Length(), c.length, 1e-9);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->SampleRate(), static_cast<int>(c.spec.rate));
        EXPECT_EQ(clip->Path(), "Audios/Clip");
        EXPECT_EQ(clip->Name(), "Clip");
    }
}

TEST_F(AudioClipTest, DamagedFilesLoadAsNothingWithOneLine) {
    WavSpec noFmt;
    noFmt.withFmt = false;
    WavSpec adpcm;
    adpcm.format = 2;  // compressed, and no fact chunk to count its frames
    WavSpec noRate;
    noRate.rate = 0;
    WavSpec hugeRate;  // past INT_MAX: read as a negative int before
    // 0xA5000000 is 2768240640, while a 32-bit int ends at 2147483647.
    hugeRate.rate = 0xA5000000u;
    WavSpec absurdRate;
    // This rate fits in an int, so it takes an upper limit on the rate to refuse it.
    absurdRate.rate = 768001;
    // The page itself is well formed; it is the packet inside that opens neither an Opus nor a
    // Vorbis stream.
    std::string page = OggPage(2, 0, 7, 0, "\x01notvorbis-at-all-here");

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "this is not a sound"},
        {"RIFF but not WAVE", "RIFF\x04\0\0\0AVI "},
        {"no fmt chunk", MakeWav(noFmt)},
        {"compressed without fact", MakeWav(adpcm)},
        {"zero rate", MakeWav(noRate)},
        {"rate past a 32-bit int", MakeWav(hugeRate)},
        {"rate past any real one", MakeWav(absurdRate)},
        {"Ogg of another codec", page},
        {"Ogg cut in its header", std::string("OggS\0\x02", 6)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Cleared for each case, so one line means one line for this file.
        lines.clear();
        auto file = Write("bad.wav", bytes);
        EXPECT_FALSE(AudioClip::LoadFile(file));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("bad.wav"), std::string::npos) << lines[0];
    }
    lines.clear();
    // A file that is not there is treated like a damaged one: no clip and one line.
    EXPECT_FALSE(AudioClip::LoadFile(dir.Path() / "missing.ogg"));
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AudioClipTest, OpusLengthSkipsThePreSkip) {
    // Opus positions count samples at 48 kHz and include the pre-skip. The last page of stream 99
    // stands at 48312, less 312 gives 48000, which is exactly 1 s. Taking the foreign page at the
    // end would give nearly 60 s.
    std::string bytes = OggPage(2, 0, 99, 0, OpusHead(2, 312));
    bytes += OggPage(0, 0, 99, 1, std::string("OpusTags\0\0\0\0\0\0\0\0", 16));
    bytes += OggPage(0, 24000, 99, 2, std::string(300, 'x'));
    bytes += OggPage(4, 48000 + 312, 99, 3, std::string(40, 'y'));
    // A page of another stream last in the file does not count.
    bytes += OggPage(4, 48000 * 60, 5, 0, "zz");
    auto clip = AudioClip::LoadFile(Write("voice.ogg", bytes));
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 1.0, 1e-9);
    EXPECT_EQ(clip->Channels(), 2);
}

#ifdef JW_AUDIO_FIXTURES
// The expected 0.75 s is 33075 frames at 44100 Hz.
TEST_F(AudioClipTest, VorbisLengthFromARealFile) {
    auto clip = AudioClip::LoadFile(std::filesystem::path(JW_AUDIO_FIXTURES) / "tone.ogg");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 0.75, 1e-6);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_EQ(clip->Channels(), 1);
}
#else
// The same test name is kept, so a build without the sound file reports a skipped test and does
// not lose it silently.
TEST_F(AudioClipTest, VorbisLengthFromARealFile) {
    GTEST_SKIP() << "sox not found at build time";
}
#endif

// Both kinds of file are found by a path without extension, and the clip keeps that path as its
// own. The WAV holds 66150 frames at 22050 Hz, which is 3 s; the Opus file ends at 96000 with no
// pre-skip, which is 2 s.
TEST_F(AudioClipTest, LoadsThroughResourcesByPath) {
    Resources::SetRoot(dir.Path());
    RegisterAudioLoaders();
    WavSpec win;
    win.frames = 22050 * 3;
    Write("Audios/Win.wav", MakeWav(win));
    std::string opus = OggPage(2, 0, 1, 0, OpusHead(1, 0)) + OggPage(4, 96000, 1, 1, "x");
    Write("Audios/MainBgm.ogg", opus);

    auto clip = Resources::Load<AudioClip>("Audios/Win");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Path(), "Audios/Win");
    EXPECT_NEAR(clip->Length(), 3.0, 1e-9);
    // The same pointer comes back, so the file is not made into a second clip.
    EXPECT_EQ(Resources::Load<AudioClip>("Audios/Win"), clip) << "cached";

    auto bgm = Resources::Load<AudioClip>("Audios/MainBgm");
    ASSERT_TRUE(bgm);
    EXPECT_EQ(bgm->Path(), "Audios/MainBgm");
    EXPECT_NEAR(bgm->Length(), 2.0, 1e-9);

    lines.clear();
    EXPECT_FALSE(Resources::Load<AudioClip>("Audios/Nope"));
    EXPECT_FALSE(lines.empty());
}

TEST_F(AudioClipTest, SilentClipsHaveALengthAndNoSamples) {
    auto clip = AudioClip::MakeSilent("Audios/Test", 1.25);
    EXPECT_EQ(clip->Length(), 1.25);
    EXPECT_EQ(clip->Chunk(), nullptr);
    // A negative length is raised to zero.
    EXPECT_EQ(AudioClip::MakeSilent("x", -3)->Length(), 0.0);
}

}  // namespace
