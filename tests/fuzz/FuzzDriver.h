#pragma once

// A small stand-in for libFuzzer, built as an ordinary program: each harness defines
// LLVMFuzzerTestOneInput, and the driver feeds it the seed corpus, then a fixed number of
// mutated cases drawn from a seeded generator, so a run is repeatable. CTest runs a few
// thousand cases; by hand, `--cases 1000000` runs longer and a file argument replays one input.
//
//   fuzz_x [--cases N] [--seed S] [--max-len BYTES] [--timeout SECONDS] [--ext .mesh]
//          [--text] CORPUS_FILE_OR_FOLDER...
//
// A crash, a sanitizer report or a case that runs past the timeout ends the run non-zero and
// saves the input as fuzz-<name>-<what>.bin in the working folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// The harness's name for messages and saved inputs; set once by each harness.
extern const char* const HarnessName;

// The harness's verdict on one input: refused (and logged) or accepted.
void Note(bool refused);

// Counts the log lines of one case; a broken contract aborts (the driver saves the input).
class LogWatch {
  public:
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    int Errors() const { return _errors; }
    int Warnings() const { return _warnings; }
    // A refused file says so in one error line that names it (`label`); warnings may come
    // before it (unknown keys), more error lines may not.
    void ExpectOneRefusal(std::string_view label) const;

  private:
    int _id = 0;
    int _errors = 0;
    int _warnings = 0;
    std::string _firstError;
};

// Ends the run as a finding: prints `why` and aborts, so the input is saved.
[[noreturn]] void Fail(const std::string& why);

// A scratch folder of this run (removed at exit), for harnesses whose loaders read files.
const std::string& ScratchFolder();
// Writes `size` bytes to `file` (created or truncated).
void WriteFile(const std::string& file, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
