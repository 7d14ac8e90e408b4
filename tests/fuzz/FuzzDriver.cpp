/*
 * Feeds a harness its corpus inputs unchanged, then mutated copies of them, and prints how many
 * were refused and accepted. main parses the options, makes the scratch folder and installs the
 * handlers before the first input runs. RunOne puts each input in globals and arms an alarm,
 * because a signal handler gets only the signal number and must find the bytes by itself.
 * Harnesses report back through Note, LogWatch and Fail; Fail aborts, so a broken contract reaches
 * SaveCurrent by the same route as a crash.
 */
#include "FuzzDriver.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "tests/common/ScratchDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;

namespace fuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The input being run, kept where a signal handler can save it.
const std::uint8_t* g_current = nullptr;
// Length of the bytes at g_current; RunOne sets the two together, before the harness sees the
// input.
std::size_t g_currentSize = 0;
// A harness that calls Note once per input makes the two counters add up to seeds plus cases: 3
// seeds and 2000 cases give 2003.
long long g_refused = 0;
long long g_accepted = 0;
std::string g_scratch;

// Reached from signal handlers, so it works with a stack buffer and raw descriptors, not streams
// or strings. Harness "mesh" with "hang" gives fuzz-mesh-hang.bin.
void SaveCurrent(const char* what) {
    char name[256];
    std::snprintf(name, sizeof name, "fuzz-%s-%s.bin", HarnessName, what);
    // Without O_TRUNC a short input saved over a longer one would keep the old tail.
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        // write may take fewer bytes than asked, so the loop goes on from `done`. A null
        // g_current, before the first input, leaves an empty file.
        while (g_current && done < g_currentSize) {
            ssize_t n = write(fd, g_current + done, g_currentSize - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        close(fd);
    }
    const char* lead = "fuzz: the input was saved as ";
    [[maybe_unused]] ssize_t a = write(2, lead, std::strlen(lead));
    [[maybe_unused]] ssize_t b = write(2, name, std::strlen(name));
    [[maybe_unused]] ssize_t c = write(2, "\n", 1);
}

// A hang ends with status 3; other signals end the process by the signal itself, so the caller
// still sees the real cause.
void OnSignal(int sig) {
    if (sig == SIGALRM) {
        const char* msg = "fuzz: a case ran past the timeout (a hang)\n";
        [[maybe_unused]] ssize_t n = write(2, msg, std::strlen(msg));
        SaveCurrent("hang");
        // Skips static destructors and exit handlers, which could block on whatever the hung case
        // still holds.
        _exit(3);
    }
    SaveCurrent("crash");
    // With this handler still in place, raise would lead back here instead of ending the process.
    signal(sig, SIG_DFL);
    raise(sig);
}

void InstallHandlers() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers report faults themselves; save the input when they end the run.
    __sanitizer_set_death_callback([] { SaveCurrent("crash"); });
    // SIGABRT stays ours because Fail ends a run with it, and SIGALRM because it is the timeout.
    for (int sig : {SIGABRT, SIGALRM}) signal(sig, OnSignal);
#else
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL, SIGALRM}) signal(sig, OnSignal);
#endif
}

struct Options {
    long long cases = 2000;
    std::uint64_t seed = 1;
    // In bytes, 65536 by default; it caps both what is read from a corpus file and what a mutation
    // may grow to.
    std::size_t maxLen = 1 << 16;
    // Seconds for each input, not for the run. Zero would cancel the alarm instead of setting it,
    // so Parse refuses it.
    unsigned timeout = 10;
    // A path ending that filters files found in folders; empty lets all of them through.
    std::string ext;
    bool text = false;
    std::vector<std::string> inputs;
};

// Stops at the first bad argument, so on false `o` may be partly filled. What does not start with
// "--" is a corpus path.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value and moves `i` past it. The whole text must be a
        // number that fits the field's type: "12x" leaves `p` short of the end, and "-1" fails for
        // an unsigned field such as the seed.
        auto value = [&](auto& out) {
            if (i + 1 >= argc) return false;
            std::string v = argv[++i];
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
            return ec == std::errc() && p == v.data() + v.size();
        };
        bool ok = true;
        if (a == "--cases") {
            // Zero is allowed and replays the corpus without mutations.
            ok = value(o.cases) && o.cases >= 0;
        } else if (a == "--seed") {
            ok = value(o.seed);
        } else if (a == "--max-len") {
            ok = value(o.maxLen) && o.maxLen > 0;
        } else if (a == "--timeout") {
            ok = value(o.timeout) && o.timeout > 0;
        } else if (a == "--ext") {
            ok = i + 1 < argc;
            if (ok) o.ext = argv[++i];
        } else if (a == "--text") {
            o.text = true;
        } else if (a.rfind("--", 0) == 0) {
            // Must come after the known flags: it turns a misspelt flag into an error instead of a
            // corpus path.
            ok = false;
        } else {
            o.inputs.push_back(a);
        }
        if (!ok) {
            // `a` is still the flag here, even when the value after it was at fault.
            std::cerr << "fuzz: bad argument '" << a << "'\n";
            return false;
        }
    }
    return true;
}

// Reads at most maxLen bytes. With a limit of 65536, a 100-byte file gives 100 bytes and a
// 70000-byte file its first 65536; a file that does not open gives an empty input.
Bytes ReadAll(const fs::path& file, std::size_t maxLen) {
    std::ifstream in(file, std::ios::binary);
    Bytes out(maxLen);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(maxLen));
    out.resize(std::size_t(in.gcount()));
    return out;
}

// Gathers the seeds in a fixed order and returns at least one, which Mutate relies on when it
// indexes the corpus.
std::vector<Bytes> Corpus(const Options& o) {
    std::vector<fs::path> files;
    for (const auto& in : o.inputs) {
        if (fs::is_directory(in)) {
            for (const auto& e : fs::recursive_directory_iterator(in))
                if (e.is_regular_file() && (o.ext.empty() || e.path().string().ends_with(o.ext)))
                    files.push_back(e.path());
        } else if (fs::is_regular_file(in)) {
            // A file named directly is taken whatever its ending, so a saved .bin input can be
            // replayed with --ext set.
            files.push_back(in);
        } else {
            // Only reported: the run goes on with the paths that do exist.
            std::cerr << "fuzz: no corpus file or folder " << in << "\n";
        }
    }
    // Mutator picks seeds by index, so another order would give other cases for the same seed.
    std::sort(files.begin(), files.end());  // the same order on every machine
    std::vector<Bytes> out;
    for (const auto& f : files) out.push_back(ReadAll(f, o.maxLen));
    // An empty input stands in for a missing corpus; mutations that insert bytes can still grow
    // it.
    if (out.empty()) out.push_back({});
    return out;
}

// Values that break parsers: edges of integer ranges, floats past their range, text that
// is not what a field expects.
const char* const TextTokens[] = {"1e39",
                                  "-1e39",
                                  "1e308",
                                  "-0",
                                  "nan",
                                  "inf",
                                  "99999999999",
                                  "-2147483649",
                                  "0x10",
                                  "\"\"",
                                  "null",
                                  "true",
                                  "[]",
                                  "{}",
                                  "[[[[[[[[",
                                  "}}}}",
                                  "\"\\u0000\"",
                                  "\x1b[2J",
                                  "\xff\xfe",
                                  "\xc0\xaf",
                                  "\xed\xa0\x80",
                                  "\r\n",
                                  "\t",
                                  "\"(Clone)\"",
                                  "../../etc/passwd",
                                  "/",
                                  "#",
                                  "wait",
                                  "tap",
                                  "drag",
                                  "1e30",
                                  "0.000000001"};
// Written low byte first by Once, at a width of 1, 2 or 4 bytes, so a narrow write keeps only the
// low part: 0x7FFF at width 1 puts down 0xFF.
const std::uint32_t Interesting[] = {
    0,         1,       0x7F,       0x80,       0xFF,       0x7FFF,     0x8000,
    0xFFFF,    0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0x7F800000 /* inf */,
    0x7FC00000 /* nan */};

// One generator drives each choice, so the same seed, corpus and limits give the same inputs.
// Adding or removing a single draw changes the cases that follow it.
class Mutator {
  public:
    Mutator(std::uint64_t seed, std::size_t maxLen, bool text)
        : _rng(seed), _maxLen(maxLen), _text(text) {}

    // Works on a copy of a seed and stacks one to four changes on it; the corpus itself stays as
    // loaded.
    Bytes Mutate(const std::vector<Bytes>& corpus) {
        Bytes b = corpus[Pick(corpus.size())];
        int rounds = 1 + int(Pick(4));
        for (int r = 0; r < rounds; ++r) Once(b, corpus);
        // Rounds may grow the input: a 65536-byte seed with 16 bytes inserted has 65552 and is cut
        // back here.
        if (b.size() > _maxLen) b.resize(_maxLen);
        return b;
    }

  private:
    std::mt19937_64 _rng;
    std::size_t _maxLen;
    bool _text;

    // Gives 0 to n - 1, or 0 without a draw when n is 0. Plain modulo is used because the standard
    // distributions may give different numbers in different libraries.
    std::size_t Pick(std::size_t n) { return n == 0 ? 0 : std::size_t(_rng() % n); }

    // In text mode kinds 8 and 9 both fall to the default case, so about one round in five places
    // a token. Kinds that need a byte leave an empty input as it is.
    void Once(Bytes& b, const std::vector<Bytes>& corpus) {
        const std::size_t kinds = _text ? 10 : 8;
        switch (Pick(kinds)) {
            case 0:  // flip a bit
                if (!b.empty()) b[Pick(b.size())] ^= std::uint8_t(1u << Pick(8));
                break;
            case 1:  // a random byte
                if (!b.empty()) b[Pick(b.size())] = std::uint8_t(_rng());
                break;
            case 2: {  // insert random bytes
                // The `+ 1` lets the position be the end, so bytes can also be appended.
                std::size_t at = Pick(b.size() + 1), n = 1 + Pick(16);
                Bytes ins(n);
                for (auto& x : ins) x = std::uint8_t(_rng());
                b.insert(b.begin() + long(at), ins.begin(), ins.end());
                break;
            }
            case 3: {  // erase a range
                if (b.empty()) break;
                // `at` is drawn first so that the range stays inside: with 10 bytes and `at` 7,
                // `n` is 1 to 3.
                std::size_t at = Pick(b.size()),
                            n = 1 + Pick(std::min<std::size_t>(64, b.size() - at));
                b.erase(b.begin() + long(at), b.begin() + long(at + n));
                break;
            }
            case 4:  // truncate
                b.resize(Pick(b.size() + 1));
                break;
            case 5: {  // an interesting 1, 2 or 4 byte little-endian value
                if (b.empty()) break;
                std::uint32_t v = Interesting[Pick(std::size(Interesting))];
                // The value overwrites and never lengthens: at the last byte, only its low byte
                // lands.
                std::size_t width = std::size_t(1) << Pick(3), at = Pick(b.size());
                for (std::size_t k = 0; k < width && at + k < b.size(); ++k)
                    b[at + k] = std::uint8_t(v >> (8 * k));
                break;
            }
            case 6: {  // copy a range of this input elsewhere in it
                if (b.empty()) break;
                std::size_t from = Pick(b.size()),
                            n = 1 + Pick(std::min<std::size_t>(256, b.size() - from));
                // Copied out first, since a vector may not insert a range of its own elements.
                Bytes part(b.begin() + long(from), b.begin() + long(from + n));
                b.insert(b.begin() + long(Pick(b.size() + 1)), part.begin(), part.end());
                break;
            }
            case 7: {  // splice: the head of this input, the tail of another
                const Bytes& other = corpus[Pick(corpus.size())];
                std::size_t keep = Pick(b.size() + 1), from = Pick(other.size() + 1);
                b.resize(keep);
                b.insert(b.end(), other.begin() + long(from), other.end());
                break;
            }
            default: {  // text: replace a token or a number with a troublesome one
                std::string t = TextTokens[Pick(std::size(TextTokens))];
                std::size_t at = Pick(b.size() + 1);
                if (Pick(2) == 0) {
                    // Over the number that starts nearest after `at`, if any.
                    auto isNum = [](std::uint8_t c) {
                        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e';
                    };
                    // Starts on a digit, so a leading minus stays: in {"x":-12.5} with `at` 0,
                    // "12.5" is erased and "nan" makes it {"x":-nan}.
                    std::size_t s = at;
                    while (s < b.size() && !(b[s] >= '0' && b[s] <= '9')) ++s;
                    std::size_t e = s;
                    while (e < b.size() && isNum(b[e])) ++e;
                    // With no digit after `at`, nothing is erased and the token is simply inserted
                    // there.
                    if (s < b.size()) {
                        b.erase(b.begin() + long(s), b.begin() + long(e));
                        at = s;
                    }
                }
                b.insert(b.begin() + long(at), t.begin(), t.end());
                break;
            }
        }
    }
};

// The globals are set before the alarm so that a timeout saves this input and not the last one.
// `b` must outlive the call, as only its address is kept.
void RunOne(const Bytes& b, unsigned timeout) {
    g_current = b.data();
    g_currentSize = b.size();
    alarm(timeout);
    LLVMFuzzerTestOneInput(b.data(), b.size());
    alarm(0);
}

}  // namespace

void Note(bool refused) {
    (refused ? g_refused : g_accepted) += 1;
}

// The listener holds `this`, so the object must stay where it is until the destructor removes it.
// Levels other than error and warning are not counted.
LogWatch::LogWatch() {
    _id = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) {
            // Keeps the first error's text only, copied because the view belongs to the caller.
            if (_errors++ == 0) _firstError = std::string(text);
        } else if (level == engine::LogLevel::Warning) {
            ++_warnings;
        }
    });
}

LogWatch::~LogWatch() {
    engine::Log::RemoveListener(_id);
}

// Checks the count before the name, so a silent refusal is reported as 0 error lines and not as a
// missing label.
void LogWatch::ExpectOneRefusal(std::string_view label) const {
    if (_errors != 1)
        Fail("a refused file logged " + std::to_string(_errors) + " error lines, not one" +
             (_errors ? " (first: " + _firstError + ")" : std::string()));
    if (_firstError.find(label) == std::string::npos)
        Fail("the refusal does not name the file " + std::string(label) + ": " + _firstError);
}

// The scratch folder goes first, as abort runs no destructors; then SIGABRT brings OnSignal to
// save the input.
void Fail(const std::string& why) {
    std::cerr << "fuzz: " << HarnessName << ": " << why << "\n";
    ::testkit::RemoveScratchDir(g_scratch);
    std::abort();
}

const std::string& ScratchFolder() {
    return g_scratch;
}

// The stream closes on return, so a loader called next finds the bytes on disk.
void WriteFile(const std::string& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz

// Returns 2 when the run cannot start and 0 when all inputs ran; refused inputs do not count as
// failures.
int main(int argc, char** argv) {
    using namespace fuzz;
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    try {
        g_scratch = ::testkit::MakeScratchDir("jw-fuzz").string();
    } catch (const std::exception& e) {
        std::cerr << "fuzz: cannot make a scratch folder: " << e.what() << "\n";
        return 2;
    }
    engine::Log::SetQuiet(true);
    InstallHandlers();

    const auto start = std::chrono::steady_clock::now();
    auto corpus = Corpus(o);
    for (const auto& seed : corpus) RunOne(seed, o.timeout);
    Mutator mutator(o.seed, o.maxLen, o.text);
    // Mutated inputs are not added to the corpus, so memory does not grow with the number of
    // cases.
    for (long long i = 0; i < o.cases; ++i) RunOne(mutator.Mutate(corpus), o.timeout);
    // Includes the time spent reading the corpus.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::testkit::RemoveScratchDir(g_scratch);
    std::cout << "fuzz " << HarnessName << ": " << corpus.size() << " seeds and " << o.cases
              << " mutated cases (seed " << o.seed << "): " << g_refused << " refused, "
              << g_accepted << " accepted, " << seconds << " s\n";
    return 0;
}
