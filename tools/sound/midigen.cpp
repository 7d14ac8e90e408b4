// Writes the background music as a Standard MIDI File (format 0) for fluidsynth to render.
//
//   jw_midigen <out.mid>
//
// The tune is 32 bars (A A B A) at 100 beats a minute: 76.8 s, a whole number of 64-sample
// synth blocks at 44.1 kHz. The file holds the tune twice; the build keeps the second pass,
// whose start already carries the first pass's release tails, so the clip loops seamlessly.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Ppq = 480;
constexpr int Eighth = Ppq / 2;
constexpr int Bar = Ppq * 4;
constexpr int BarsPerPass = 32;
constexpr int Passes = 2;
constexpr uint32_t TempoMicros = 600000;  // 100 beats a minute

constexpr int ChMelody = 0;
constexpr int ChGuitar = 1;
constexpr int ChBass = 2;
constexpr int ChPad = 3;
constexpr int ChDrums = 9;

struct Event {
    int tick;
    int order;  // note-offs sort before note-ons at the same tick
    std::vector<uint8_t> bytes;
};

class Song {
public:
    void Note(int ch, int key, int start, int length, int velocity) {
        _events.push_back({start, 1, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(velocity)}});
        _events.push_back({start + length, 0, {uint8_t(0x80 | ch), uint8_t(key), 0}});
    }
    void Program(int ch, int program) { _events.push_back({0, -1, {uint8_t(0xC0 | ch), uint8_t(program)}}); }
    void Control(int ch, int control, int value) {
        _events.push_back({0, -1, {uint8_t(0xB0 | ch), uint8_t(control), uint8_t(value)}});
    }
    bool Write(const std::string& path, int endTick) {
        std::stable_sort(_events.begin(), _events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, uint8_t(TempoMicros >> 16),
                                      uint8_t(TempoMicros >> 8), uint8_t(TempoMicros)};
        int now = 0;
        for (const Event& e : _events) {
            PutVarLen(track, uint32_t(e.tick - now));
            track.insert(track.end(), e.bytes.begin(), e.bytes.end());
            now = e.tick;
        }
        PutVarLen(track, uint32_t(std::max(0, endTick - now)));
        track.insert(track.end(), {0xFF, 0x2F, 0x00});

        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(Ppq >> 8), uint8_t(Ppq & 0xFF),
                                     'M', 'T', 'r', 'k'};
        const uint32_t n = uint32_t(track.size());
        file.insert(file.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        file.insert(file.end(), track.begin(), track.end());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return bool(out);
    }

private:
    static void PutVarLen(std::vector<uint8_t>& out, uint32_t value) {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = value & 0x7F;
        while (value >>= 7) buf[n++] = uint8_t(0x80 | (value & 0x7F));
        while (n) out.push_back(buf[--n]);
    }
    std::vector<Event> _events;
};

// A chord as MIDI keys: root in the bass octave, then the triad in the guitar octave.
struct Chord {
    int root;   // bass key
    int tones[3];
};

constexpr Chord C{36, {48, 52, 55}}, Am{45, {45, 48, 52}}, F{41, {53, 57, 60}}, G{43, {55, 59, 62}},
    Dm{38, {50, 53, 57}}, Em{40, {52, 55, 59}};

const Chord SectionA[8] = {C, Am, F, G, C, Am, Dm, G};
const Chord SectionB[8] = {F, G, Em, Am, F, G, C, G};

// Melody notes: key (0 = rest) and length in eighths; each bar adds up to 8 eighths.
struct Step {
    int key;
    int eighths;
};
const std::vector<Step> MelodyA = {
    {76, 2}, {79, 2}, {81, 1}, {79, 1}, {76, 2},  // C
    {72, 3}, {74, 1}, {76, 4},                    // Am
    {77, 2}, {81, 2}, {79, 1}, {77, 1}, {76, 2},  // F
    {74, 6}, {0, 2},                              // G
    {76, 2}, {79, 2}, {84, 1}, {83, 1}, {79, 2},  // C
    {81, 3}, {79, 1}, {76, 4},                    // Am
    {77, 2}, {76, 2}, {74, 2}, {76, 2},           // Dm
    {74, 4}, {0, 4},                              // G
};
const std::vector<Step> MelodyB = {
    {81, 1}, {81, 1}, {79, 1}, {77, 1}, {81, 4},  // F
    {83, 1}, {83, 1}, {81, 1}, {79, 1}, {83, 4},  // G
    {79, 2}, {76, 2}, {71, 2}, {76, 2},           // Em
    {72, 6}, {0, 2},                              // Am
    {81, 2}, {84, 2}, {81, 2}, {77, 2},           // F
    {79, 2}, {83, 2}, {86, 2}, {83, 2},           // G
    {84, 4}, {79, 4},                             // C
    {74, 2}, {76, 2}, {77, 2}, {79, 2},           // G, walking back up
};

void AddMelody(Song& song, const std::vector<Step>& steps, int start) {
    int t = start;
    for (const Step& s : steps) {
        const int len = s.eighths * Eighth;
        if (s.key) song.Note(ChMelody, s.key, t, len - 30, 78);
        t += len;
    }
}

void AddBar(Song& song, const Chord& chord, int start) {
    // Guitar: a gentle rolling arpeggio on eighths.
    const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int i = 0; i < 8; ++i) {
        const int key = chord.tones[pattern[i]] + (i == 4 ? 12 : 0);
        song.Note(ChGuitar, key, start + i * Eighth, Eighth * 2, i % 4 == 0 ? 62 : 50);
    }
    // Bass: root on one, fifth on three.
    song.Note(ChBass, chord.root, start, Ppq * 2 - 40, 80);
    song.Note(ChBass, chord.root + 7, start + Ppq * 2, Ppq * 2 - 40, 70);
    // Pad: the triad held softly under everything.
    for (int key : chord.tones) song.Note(ChPad, key + 12, start, Bar - 20, 34);
    // Drums: soft kick, side stick on two and four, light hi-hat eighths.
    song.Note(ChDrums, 36, start, Eighth, 64);
    song.Note(ChDrums, 36, start + Ppq * 2, Eighth, 54);
    song.Note(ChDrums, 37, start + Ppq, Eighth, 50);
    song.Note(ChDrums, 37, start + Ppq * 3, Eighth, 50);
    for (int i = 0; i < 8; ++i) song.Note(ChDrums, 42, start + i * Eighth, Eighth / 2, i % 2 ? 26 : 38);
}

void AddPass(Song& song, int start) {
    const Chord* sections[4] = {SectionA, SectionA, SectionB, SectionA};
    const std::vector<Step>* melodies[4] = {&MelodyA, &MelodyA, &MelodyB, &MelodyA};
    for (int s = 0; s < 4; ++s) {
        const int sectionStart = start + s * 8 * Bar;
        for (int b = 0; b < 8; ++b) AddBar(song, sections[s][b], sectionStart + b * Bar);
        AddMelody(song, *melodies[s], sectionStart);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.mid>\n", argv[0]);
        return 2;
    }
    Song song;
    song.Program(ChMelody, 11);  // vibraphone
    song.Program(ChGuitar, 24);  // nylon guitar
    song.Program(ChBass, 32);    // acoustic bass
    song.Program(ChPad, 89);     // warm pad
    song.Control(ChMelody, 7, 100);
    song.Control(ChGuitar, 7, 84);
    song.Control(ChBass, 7, 96);
    song.Control(ChPad, 7, 60);
    song.Control(ChDrums, 7, 80);
    song.Control(ChGuitar, 10, 44);  // pan a little left
    song.Control(ChMelody, 10, 80);  // and the tune a little right
    for (int p = 0; p < Passes; ++p) AddPass(song, p * BarsPerPass * Bar);
    const int end = Passes * BarsPerPass * Bar + 2 * Bar;  // room for the last release tails
    if (!song.Write(argv[1], end)) {
        std::fprintf(stderr, "jw_midigen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
