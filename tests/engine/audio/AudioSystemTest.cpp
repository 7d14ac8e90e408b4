/*
 * Checks the audio system's bookkeeping on the silent backend, with time moved by explicit Advance
 * calls. The tests build systems on the stack and read results back from the event history, the
 * channel state, the clock, or the current-system pointer that construction and destruction
 * change.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

using namespace engine;

namespace {

TEST(AudioSystem, HistoryKeepsTheMostRecentEvents) {
    AudioSystem audio(AudioSystem::Mode::Silent);
    auto clip = AudioClip::MakeSilent("Audios/ButtonClick", 0.3);
    auto key = AudioSystem::NewChannelKey();
    // Ten events too many: plays happen at times 1 to limit + 10, the ten oldest drop out, and the
    // front is the one from 11.0. The 0.3 s clip runs out between plays, which adds no event.
    const std::size_t total = AudioSystem::HistoryLimit + 10;
    for (std::size_t i = 0; i < total; ++i) {
        audio.Advance(1.0);
        audio.Play(key, "uiAudio", clip, false, 1.0f);
    }
    ASSERT_EQ(audio.History().size(), AudioSystem::HistoryLimit);
    EXPECT_EQ(audio.History().back().time, static_cast<double>(total));
    EXPECT_EQ(audio.History().front().time, 11.0);
}

TEST(AudioSystem, ReleasedChannelIsQuietWithoutAStopEvent) {
    AudioSystem audio(AudioSystem::Mode::Silent);
    auto key = AudioSystem::NewChannelKey();
    audio.Play(key, "bgAudio", AudioClip::MakeSilent("Audios/MainBgm", 60.0), true, 1.0f);
    audio.Release(key);
    EXPECT_FALSE(audio.IsPlaying(key));
    EXPECT_EQ(audio.History().size(), 1u);
    audio.Stop(key);  // a released key is unknown: nothing to stop
    EXPECT_EQ(audio.History().size(), 1u);
}

TEST(AudioSystem, IsCurrentWhileItLives) {
    EXPECT_EQ(AudioSystem::TryCurrent(), nullptr);
    {
        AudioSystem outer(AudioSystem::Mode::Silent);
        {
            // The newest system becomes current; its end hands the place back to the one before.
            AudioSystem inner(AudioSystem::Mode::Silent);
            EXPECT_EQ(AudioSystem::TryCurrent(), &inner);
        }
        EXPECT_EQ(AudioSystem::TryCurrent(), &outer);
        EXPECT_TRUE(outer.IsSilent());
    }
    EXPECT_EQ(AudioSystem::TryCurrent(), nullptr);
}

TEST(AudioSystem, ClockIgnoresBadSteps) {
    AudioSystem audio(AudioSystem::Mode::Silent);
    audio.Advance(0.5);
    audio.Advance(-1.0);
    // NaN fails every comparison, so a test for negative steps alone would let it into the clock.
    audio.Advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(audio.Now(), 0.5);
}

}  // namespace
