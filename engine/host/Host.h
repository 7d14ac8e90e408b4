#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Host;

// A class or object on the host side (the activity that surrounds the game on a phone).
// A reference reads as empty when the host had nothing under that name, or once another
// host has been installed: references never reach across hosts.
class HostRef {
  public:
    HostRef() = default;
    explicit operator bool() const;
    const std::string& Name() const { return _name; }

  private:
    friend class Host;
    HostRef(std::uint64_t generation, std::uint64_t id, std::string name)
        : _generation(generation), _id(id), _name(std::move(name)) {}
    std::uint64_t _generation = 0;
    std::uint64_t _id = 0;
    std::string _name;
};
using HostClassRef = HostRef;
using HostObjectRef = HostRef;

// One call the game made into the host, as the host saw it.
struct HostCall {
    std::string object;  // name of the target object
    std::string method;
    std::vector<std::string> args;
};

// The engine's door to the host runtime. The game opens a class by name, reads a static
// object field of it and calls void methods on that object with text arguments; the host
// answers, if at all, with text messages to a scene object by name (SendToScene).
//
// One host is installed at a time; without one, the null host (nothing answers, nothing
// is reported) is in place. Backends (picked by --host, see HostFactory.h): DesktopHost
// (simulated activity), FreeHost (ad-free, rewards at once), ScriptedHost (scripts and
// tests), NullHost (no activity at all).
class Host {
  public:
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host& Current();
    // Makes `host` current (nullptr: the null host) and returns the previous one, if any.
    // References handed out by the previous host read as empty from now on.
    static std::unique_ptr<Host> Install(std::unique_ptr<Host> host);

    // Empty when the host has no class of that name.
    HostClassRef OpenClass(std::string_view className);
    // Empty when the class reference is empty or the field holds no object.
    HostObjectRef GetStaticObjectField(const HostClassRef& cls, std::string_view field);
    // Calls a void method; traces `host_call`. False (nothing sent) when `target` is empty.
    bool CallVoid(const HostObjectRef& target, std::string_view method,
                  const std::vector<std::string>& args = {});

    // A message from the host to the scene object named `object`, delivered in the next
    // frame (Engine::SendMessage); traces `host_message`. The host's texts are outside
    // input: a malformed message (empty or overlong names, a method that is not an
    // identifier, control characters, text that is not UTF-8) is logged and dropped.
    // Returns whether the message was queued.
    static bool SendToScene(std::string_view object, std::string_view method, std::string_view arg);

    static constexpr std::size_t MaxNameLength = 128;
    static constexpr std::size_t MaxArgLength = 4096;

  protected:
    Host() = default;

    // Backends answer these. Ids are the backend's own; 0 means "none".
    virtual std::uint64_t FindClass(std::string_view className) = 0;
    virtual std::uint64_t FindStaticObject(std::uint64_t classId, std::string_view field) = 0;
    virtual void Invoke(std::uint64_t objectId, const std::string& objectName,
                        const std::string& method, const std::vector<std::string>& args) = 0;

  private:
    friend class HostRef;
    std::uint64_t _generation = 0;
};

// No classes, so nothing ever reaches a host and nothing comes back.
class NullHost final : public Host {
  protected:
    std::uint64_t FindClass(std::string_view) override { return 0; }
    std::uint64_t FindStaticObject(std::uint64_t, std::string_view) override { return 0; }
    void Invoke(std::uint64_t, const std::string&, const std::string&,
                const std::vector<std::string>&) override {}
};

}  // namespace engine
