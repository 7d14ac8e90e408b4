#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <list>
#include <map>

#include "engine/core/Trace.h"

namespace engine::Log {

namespace {

// Recent warnings and errors, newest first; bounded so distinct lines cannot grow it.
constexpr std::size_t RecentLines = 64;

struct Repeat {
    LogLevel level;
    std::string text;
    long long more = 0;  // times seen since it was written
};

struct State {
    std::ofstream file;
    std::filesystem::path filePath;
    FileOptions fileOptions;
    std::uintmax_t fileBytes = 0;  // the file's size, kept up as lines are written
    bool fileFailed = false;
    bool quiet = false;
    int nextId = 1;
    std::map<int, std::function<void(LogLevel, std::string_view)>> listeners;
    std::list<Repeat> recent;
    bool writing = false;  // a listener that logs must not recurse forever
};

State& S() {
    static State state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}

// Length of the UTF-8 character at s[i] if it is a valid one (no overlong forms, no
// surrogates, nothing above U+10FFFF), else 0.
std::size_t Utf8Length(std::string_view s, std::size_t i, unsigned& cp) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t extra = 0;
    unsigned min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + extra >= s.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

bool IsControl(unsigned cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

void Escape(std::string& out, std::string_view bytes) {
    static const char* hex = "0123456789abcdef";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
}

// Our own lines are one line each: a stray newline or escape in them is shown, not obeyed.
std::string OneLine(std::string_view text) {
    if (std::none_of(text.begin(), text.end(), [](char ch) {
            auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == 0x7F || c == 0xC2;
        }))
        return std::string(text);
    return Printable(text, text.size());
}

// "jetwash.log" -> "jetwash.log.3".
std::filesystem::path Rotated(const std::filesystem::path& path, int n) {
    return std::filesystem::path(path.string() + "." + std::to_string(n));
}

// Moves the file to ".1" and every older one up a number; the one past `keep` goes.
void RotateFiles(const std::filesystem::path& path, int keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (keep <= 0) {
        fs::remove(path, ec);
        return;
    }
    fs::remove(Rotated(path, keep), ec);
    for (int n = keep - 1; n >= 1; --n)
        if (fs::exists(Rotated(path, n), ec))
            fs::rename(Rotated(path, n), Rotated(path, n + 1), ec);
    fs::rename(path, Rotated(path, 1), ec);
}

std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

void OpenForAppend() {
    auto& s = S();
    s.file.open(s.filePath, std::ios::app);
    s.fileBytes = SizeOf(s.filePath);
}

void WriteRaw(const std::string& line) {
    auto& s = S();
    std::string stamped = Timestamp(std::chrono::system_clock::now()) + " " + line + "\n";
    s.file << stamped << std::flush;
    s.fileBytes += stamped.size();
}

// One line into the file; a file that has grown past its bound moves aside first, and the
// fresh one says that the run goes on.
void WriteFileLine(const std::string& line) {
    auto& s = S();
    if (s.fileBytes > 0 && s.fileBytes + line.size() + 32 > s.fileOptions.maxBytes) {
        s.file.close();
        RotateFiles(s.filePath, s.fileOptions.keep);
        OpenForAppend();
        if (s.file.is_open()) WriteRaw("----- " + s.fileOptions.runMarker + " (continued) -----");
    }
    if (s.file.is_open()) WriteRaw(line);
}

// What a person reads: standard error, the file and the trace.
void Show(LogLevel level, std::string_view text) {
    auto& s = S();
    std::string line = std::string(Prefix(level)) + OneLine(text);
    if (!s.quiet) std::cerr << "jetwash: " << line << '\n';
    if (s.file.is_open()) {
        WriteFileLine(line);
        if (!s.file && !s.fileFailed) {
            s.fileFailed = true;
            std::cerr << "jetwash: warning: cannot write the log file " << s.filePath.string()
                      << "; logging to standard error only\n";
        }
    }
    if (s.writing) return;
    s.writing = true;
    Trace::Emit(level == LogLevel::Error ? "error" : "log", {{"text", std::string(text)}});
    s.writing = false;
}

// Listeners see every line, repeats included: they count what happened.
void Notify(LogLevel level, std::string_view text) {
    auto& s = S();
    if (s.writing) return;
    s.writing = true;
    auto listeners = s.listeners;
    for (auto& [id, fn] : listeners) fn(level, text);
    s.writing = false;
}

std::string CountLine(const Repeat& r) {
    return r.text + " (repeated " + std::to_string(r.more) + " more time" +
           (r.more == 1 ? "" : "s") + ")";
}

}  // namespace

std::string Printable(std::string_view text, std::size_t maxBytes) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned cp = 0;
        std::size_t n = Utf8Length(text, i, cp);
        if (i + std::max<std::size_t>(n, 1) > maxBytes) break;
        if (n == 0 || IsControl(cp)) {
            Escape(out, text.substr(i, std::max<std::size_t>(n, 1)));
            i += std::max<std::size_t>(n, 1);
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

namespace {

// True when this warning or error was shown lately: it is counted instead.
bool Repeated(LogLevel level, std::string_view text) {
    auto& s = S();
    auto it = std::find_if(s.recent.begin(), s.recent.end(),
                           [&](const Repeat& r) { return r.level == level && r.text == text; });
    if (it != s.recent.end()) {
        ++it->more;
        s.recent.splice(s.recent.begin(), s.recent, it);
        return true;
    }
    s.recent.push_front({level, std::string(text)});
    if (s.recent.size() > RecentLines) {
        Repeat oldest = std::move(s.recent.back());
        s.recent.pop_back();
        if (oldest.more > 0) Show(oldest.level, CountLine(oldest));
    }
    return false;
}

}  // namespace

void Write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Info || !Repeated(level, text)) Show(level, text);
    Notify(level, text);
}

void FlushRepeats() {
    auto& s = S();
    auto recent = std::move(s.recent);
    s.recent.clear();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (it->more > 0) Show(it->level, CountLine(*it));
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

std::string Timestamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
    auto secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    int milli = static_cast<int>(((ms % 1000) + 1000) % 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milli);
    return buf;
}

bool OpenFile(const std::filesystem::path& path, const FileOptions& options) {
    auto& s = S();
    s.file.close();
    s.fileFailed = false;
    s.filePath = path;
    s.fileOptions = options;
    // A run starts a fresh file once the old one has reached its bound.
    if (SizeOf(path) >= options.maxBytes) RotateFiles(path, options.keep);
    OpenForAppend();
    if (s.file.is_open()) {
        WriteRaw("----- " + options.runMarker + " -----");
        return true;
    }
    const int err = errno;
    Warning("cannot open the log file " + path.string() + ": " + std::strerror(err) +
            "; logging to standard error only");
    return false;
}

void CloseFile() {
    FlushRepeats();
    S().file.close();
}

void SetQuiet(bool quiet) {
    S().quiet = quiet;
}

int AddListener(std::function<void(LogLevel, std::string_view)> listener) {
    auto& s = S();
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void RemoveListener(int id) {
    S().listeners.erase(id);
}

}  // namespace engine::Log
