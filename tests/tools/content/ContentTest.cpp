// Every picture and clip the game loads is made by the build, loads, and is usable.
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Assets = JW_TEST_ASSETS;

// Paths are relative to the assets directory and have no extension; the test adds ".png". The list
// is written out by hand, so a new sprite has to be entered here for this test to look at it.
std::vector<std::string> SpritePaths() {
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) paths.push_back("Sprites/WaterGun/WaterGun_" + std::to_string(i));
    for (int i = 0; i < 4; ++i) paths.push_back("Sprites/WaterGun/Nozzle_" + std::to_string(i));
    for (int i = 0; i < 8; ++i) paths.push_back("Sprites/Mission/" + std::to_string(i));
    for (const char* a : {"Tobble", "Quarn", "Vesk", "Morrow", "Lindel"}) paths.push_back(std::string("Sprites/Avatar/") + a);
    for (int i = 0; i < 3; ++i) paths.push_back("Sprites/Common/AgeLimit/" + std::to_string(i));
    paths.push_back("Sprites/EmptyStar");
    paths.push_back("Sprites/StarIcon");
    for (const char* ui : {"Panel", "PanelInner", "Button_Orange", "Button_Orange_Pressed", "Button_Blue",
                           "Button_Green", "Button_Grey", "JoystickBase", "JoystickKnob", "SprayButton",
                           "SprayButton_Pressed", "RotateButton", "HintButton", "PauseButton", "SelectFrame",
                           "Lock", "Coin", "ProgressBar_Frame", "ProgressBar_Fill", "DialogBubble",
                           "LoadingBar_Frame", "LoadingBar_Fill", "CloseButton", "BackButton", "VideoIcon"})
        paths.push_back(std::string("Sprites/UI/") + ui);
    return paths;
}

TEST(ContentTest, EverySpriteLoadsAndShowsSomething) {
    for (const auto& path : SpritePaths()) {
        SCOPED_TRACE(path);
        auto tex = engine::Texture::LoadFile(Assets / (path + ".png"));
        ASSERT_TRUE(tex) << "missing or unreadable";
        EXPECT_GE(tex->Width(), 16);
        EXPECT_GE(tex->Height(), 16);
        long long opaque = 0;
        // Alpha above 200 counts as opaque, so faint shadows and soft edges do not make a picture
        // pass.
        for (int y = 0; y < tex->Height(); ++y)
            for (int x = 0; x < tex->Width(); ++x) opaque += tex->GetPixel8(x, y)[3] > 200;
        // At least a twentieth of the picture must be solid: a 64 x 64 sprite has 4096 pixels, the
        // limit is 204, and 205 opaque ones are enough.
        EXPECT_GT(opaque, tex->Width() * tex->Height() / 20) << "nearly blank";
    }
}

// The texture loader's own decoder takes the usual pictures; every picture of the content
// must come out exactly as SDL_image reads it.
TEST(ContentTest, EveryPictureDecodesAsSdlImageReadsIt) {
    int pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(Assets)) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().string());
        ++pictures;
        SDL_Surface* raw = IMG_Load(e.path().c_str());
        ASSERT_NE(raw, nullptr);
        // On a little-endian machine this format lies in memory as R, G, B, A, the byte order the
        // texture's pixels are compared in. The conversion makes a new surface, so the loaded one
        // is freed separately.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(raw);
        ASSERT_NE(s, nullptr);
        std::vector<std::uint8_t> want;
        const auto* px = static_cast<const std::uint8_t*>(s->pixels);
        // SDL keeps the top row first and the texture the bottom row, so the rows are copied from
        // last to first. Rows are found by pitch, which may be larger than the width times 4, and
        // only the visible bytes are taken.
        for (int y = s->h - 1; y >= 0; --y)
            want.insert(want.end(), px + y * s->pitch, px + y * s->pitch + s->w * 4);
        SDL_FreeSurface(s);
        auto tex = engine::Texture::LoadFile(e.path());
        ASSERT_TRUE(tex);
        EXPECT_TRUE(tex->Decode());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole pixel buffers.
        EXPECT_TRUE(tex->GetPixels() == want) << "differs from SDL_image's reading";
    }
    // Guards against a wrong or empty assets directory, where the loop would check nothing and
    // still pass.
    EXPECT_GT(pictures, 50);
}

TEST(ContentTest, AgeMarksAreStoredInOrderAndDiffer) {
    std::vector<std::vector<std::uint8_t>> pixels;
    for (int i = 0; i < 3; ++i) {
        auto tex = engine::Texture::LoadFile(Assets / ("Sprites/Common/AgeLimit/" + std::to_string(i) + ".png"));
        ASSERT_TRUE(tex);
        pixels.push_back(tex->GetPixels());
    }
    EXPECT_NE(pixels[0], pixels[1]);
    EXPECT_NE(pixels[1], pixels[2]);
}

TEST(ContentTest, NineSliceBordersFitTheirSprites) {
    int sidecars = 0;
    for (const auto& item : fs::recursive_directory_iterator(Assets / "Sprites")) {
        std::string name = item.path().filename().string();
        const std::string suffix = ".sprite.json";
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // name shorter than the suffix. It also skips a file named just ".sprite.json".
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        ++sidecars;
        SCOPED_TRACE(item.path().string());
        std::ifstream in(item.path());
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // line tests.
        auto j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        ASSERT_TRUE(j.contains("border"));
        auto b = j["border"];
        ASSERT_EQ(b.size(), 4u);
        // "Panel.sprite.json" loses its 12-character suffix and becomes "Panel.png" in the same
        // directory.
        fs::path png = item.path().parent_path() / (name.substr(0, name.size() - suffix.size()) + ".png");
        auto tex = engine::Texture::LoadFile(png);
        ASSERT_TRUE(tex) << "sidecar without its picture";
        // Entries 0 and 2 lie on opposite sides across the width, 1 and 3 across the height.
        // Borders may meet exactly, as 20 + 20 in a sprite 40 wide, but must not overlap.
        EXPECT_LE(b[0].get<float>() + b[2].get<float>(), tex->Width());
        EXPECT_LE(b[1].get<float>() + b[3].get<float>(), tex->Height());
    }
    EXPECT_GT(sidecars, 0);
}

struct Clip {
    std::vector<float> samples;  // first channel, -1..1
    int rate = 0;
    // A clip that was never loaded has rate 0 and lasts 0 seconds instead of dividing by zero.
    double Seconds() const { return rate ? double(samples.size()) / rate : 0.0; }
};

// Accepts 16-bit little-endian samples only and returns false for other formats, leaving the clip
// untouched. The SDL buffer is released on both outcomes once loading has succeeded.
bool LoadWav(const fs::path& file, Clip& clip) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return false;
    bool ok = spec.format == AUDIO_S16LSB && spec.channels >= 1;
    if (ok) {
        const auto* s = reinterpret_cast<const std::int16_t*>(buf);
        // A frame holds one 2-byte sample per channel, so 176400 bytes of stereo make 44100
        // frames.
        std::size_t frames = len / (2 * spec.channels);
        clip.rate = spec.freq;
        clip.samples.resize(frames);
        // Samples are interleaved, so stepping by the channel count stays on the first channel.
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        for (std::size_t i = 0; i < frames; ++i) clip.samples[i] = s[i * spec.channels] / 32768.0f;
    }
    SDL_FreeWAV(buf);
    return ok;
}

// RMS of the loudest 100 ms window, in dB.
double Loudness(const Clip& c) {
    std::size_t w = std::max<std::size_t>(1, c.rate / 10);
    double best = 0;
    // Windows overlap by half: at 44100 Hz they are 4410 samples long and start 2205 apart. A
    // short burst that is split by the edge of one window still lies whole in another.
    for (std::size_t start = 0; start + w <= c.samples.size(); start += w / 2) {
        double sum = 0;
        for (std::size_t i = start; i < start + w; ++i) sum += double(c.samples[i]) * c.samples[i];
        best = std::max(best, sum / w);
    }
    // A clip shorter than one window, such as a 30 ms click, never enters the loop above, so its
    // level is the mean over all its samples.
    if (c.samples.size() < w) {
        for (float s : c.samples) best += double(s) * s;
        best /= std::max<std::size_t>(1, c.samples.size());
    }
    // The value is a mean of squares, hence the factor 10 rather than 20: 0.25 gives about -6 dB.
    // The floor turns pure silence into -120 dB instead of the logarithm of zero.
    return 10.0 * std::log10(std::max(best, 1e-12));
}

// The loops flag picks the check made at the clip's end: a smooth wrap to the start, or a fade to
// near silence.
struct ClipCase {
    const char* name;
    bool loops;
    double minSeconds;
};

TEST(ContentTest, EveryClipLoadsIsLevelledAndLoopsWithoutAClick) {
    const ClipCase cases[] = {
        {"Audio_A", true, 1.0}, {"Audio_B", true, 1.0}, {"Audio_C", true, 1.0}, {"Audio_D", true, 1.0},
        {"ButtonClick", false, 0.03}, {"ButtonClick_1", false, 0.03}, {"Nozzle", false, 0.1},
        {"Footsteps", true, 0.3}, {"Win", false, 0.5}, {"PartClean", false, 0.3},
        {"MainBgm", true, 60.0},
    };
    std::vector<double> levels;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clip clip;
        ASSERT_TRUE(LoadWav(Assets / "Audios" / (std::string(c.name) + ".wav"), clip)) << SDL_GetError();
        EXPECT_GE(clip.Seconds(), c.minSeconds);
        float peak = 0;
        for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << "silent";
        // A sample at full scale reads as about 0.99997, so touching the limit even once fails.
        EXPECT_LT(peak, 0.999f) << "clipped";
        levels.push_back(Loudness(clip));
        if (c.loops) {
            // Where the clip wraps, the last sample must flow into the first: the step
            // there is no bigger than the steps the sound itself takes (noise is rough
            // everywhere; a click is a step far outside it).
            std::vector<float> steps;
            for (std::size_t i = 1; i < clip.samples.size(); ++i)
                steps.push_back(std::fabs(clip.samples[i] - clip.samples[i - 1]));
            // Takes the step that 99.9 percent of the others do not exceed: with 60000 steps it is
            // number 59940 in sorted order. Using the largest instead would let a single click
            // inside the clip raise the limit.
            std::size_t at = steps.size() * 999 / 1000;
            // Only this one position needs to be in its sorted place, so a full sort is not
            // required.
            std::nth_element(steps.begin(), steps.begin() + at, steps.end());
            float jump = std::fabs(clip.samples.back() - clip.samples.front());
            // The floor of 0.01 keeps very smooth or quiet clips, whose own steps are tiny, from
            // failing over a jump that small.
            EXPECT_LE(jump, std::max(steps[at], 0.01f)) << "a click where the loop wraps";
        } else {
            EXPECT_LT(std::fabs(clip.samples.back()), 0.02f) << "ends with a click";
        }
    }
    auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
    // 9 dB is a ratio of about 2.8 in amplitude, measured between the loudest and quietest clip of
    // the whole list, music and clicks together.
    EXPECT_LT(*hi - *lo, 9.0) << "one clip is much louder than another";
}

}  // namespace
