/*
 * Holds the one installed host and checks what passes between it and the game. Outgoing, OpenClass
 * yields a class reference, GetStaticObjectField turns that into an object reference, and CallVoid
 * traces the call and hands it to the backend's Invoke. Incoming, SendToScene validates the texts
 * and queues them with the running engine. A generation number, raised by each Install, ties
 * references to their host and makes older ones read as empty.
 */
#include "engine/host/Host.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {

// Starts at 1, leaving 0 for a host not yet installed and for a default HostRef.
std::uint64_t g_generation = 1;

std::unique_ptr<Host>& Installed() {
    static std::unique_ptr<Host> host;
    return host;
}

NullHost& Null() {
    static NullHost host;
    return host;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a text cut off inside a character
        // fails here: a lone 0xC3 gives 0 + 1 >= 1.
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, and is refused,
        // while E2 82 AC decodes to 0x20AC, above 0x800, and passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The cast matters where char is signed: without it, the bytes of multi-byte characters would be
// negative and count as control characters.
bool HasControl(std::string_view s) {
    for (char ch : s)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return true;
    return false;
}

bool IsIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (char ch : s) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                  (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return !(s[0] >= '0' && s[0] <= '9');
}

// Why a host message cannot be delivered, or empty when it can.
std::string Malformed(std::string_view object, std::string_view method, std::string_view arg) {
    if (object.empty()) return "no object name";
    if (object.size() > Host::MaxNameLength) return "object name too long";
    if (!IsUtf8(object) || HasControl(object)) return "object name is not plain text";
    if (!IsIdentifier(method) || method.size() > Host::MaxNameLength) return "method is not a name";
    if (arg.size() > Host::MaxArgLength) return "argument too long";
    if (!IsUtf8(arg)) return "argument is not UTF-8";
    // Other control characters, such as line breaks, are allowed in the argument, unlike in the
    // object name.
    if (arg.find('\0') != std::string_view::npos) return "argument holds a NUL";
    return {};
}

// A short, printable form of outside text for log lines.
std::string Printable(std::string_view s) {
    return Log::Printable(s, 64);
}

}  // namespace

HostRef::operator bool() const {
    return _id != 0 && _generation == Host::Current()._generation;
}

Host::~Host() = default;

Host& Host::Current() {
    auto& host = Installed();
    if (host) return *host;
    Host& null = Null();
    // Gives the null host a valid generation when it is used before the first Install; after that,
    // Install keeps it up to date.
    if (null._generation == 0) null._generation = g_generation;
    return null;
}

std::unique_ptr<Host> Host::Install(std::unique_ptr<Host> host) {
    ++g_generation;
    if (host) host->_generation = g_generation;
    // The null host is stamped even when a real one is installed, so that references it handed out
    // earlier would not match a later generation by accident.
    Null()._generation = g_generation;
    return std::exchange(Installed(), std::move(host));
}

HostClassRef Host::OpenClass(std::string_view className) {
    std::uint64_t id = FindClass(className);
    if (id == 0) return {};
    return HostRef(_generation, id, std::string(className));
}

HostObjectRef Host::GetStaticObjectField(const HostClassRef& cls, std::string_view field) {
    // The bool test compares the reference with the current host and the second test compares it
    // with this one, so a host that is no longer installed refuses references too.
    if (!cls || cls._generation != _generation) return {};
    std::uint64_t id = FindStaticObject(cls._id, field);
    if (id == 0) return {};
    return HostRef(_generation, id, cls._name + "." + std::string(field));
}

bool Host::CallVoid(const HostObjectRef& target, std::string_view method,
                    const std::vector<std::string>& args) {
    if (!target || target._generation != _generation) return false;
    Trace::Emit("host_call", {{"method", std::string(method)}, {"args", args}});
    Invoke(target._id, target._name, std::string(method), args);
    return true;
}

bool Host::SendToScene(std::string_view object, std::string_view method, std::string_view arg) {
    if (std::string why = Malformed(object, method, arg); !why.empty()) {
        Log::Warning("host message dropped (" + why + "): object '" + Printable(object) +
                     "', method '" + Printable(method) + "'");
        return false;
    }
    Engine* engine = Engine::TryCurrent();
    if (!engine) {
        Log::Warning("host message dropped (no engine running): '" + std::string(method) + "'");
        return false;
    }
    // Traced only after both checks have passed, so dropped messages appear in the log but not in
    // the trace.
    Trace::Emit("host_message", {{"object", std::string(object)},
                                 {"method", std::string(method)},
                                 {"arg", std::string(arg)}});
    engine->SendMessage(std::string(object), std::string(method), std::string(arg));
    return true;
}

}  // namespace engine
