// Messages from the host into the bridge: whatever the names, methods and arguments, nothing
// crashes, and the waiting video callback runs exactly for a well-formed success message.
//
// Input: the first byte picks the form. Bit 0 clear: the bridge's own object and method, the
// rest is the argument; set: "object\nmethod\nargument" (the argument may hold more lines).
// Bit 1 set: the next two bytes (little-endian) are a count of characters put before the
// argument, blanks or, with bit 2, zeros, so huge arguments of every size come up; with bit 3
// the count is taken near the host's limit on argument length, where a message is refused.
#include <memory>
#include <string>
#include <string_view>

#include "FuzzDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/ScriptedHost.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"

const char* const fuzz::HarnessName = "host-messages";

namespace {

struct World {
    engine::Engine engine;
    engine::ScriptedHost* host = nullptr;
    World() {
        auto h = std::make_unique<engine::ScriptedHost>();
        host = h.get();
        engine::Host::Install(std::move(h));
        game::AdManager::Configure(game::AdConfig{});
        game::AndroidTool::single();
        engine.Frame(0.02f);
    }
};

// What should run the OnAdd callback, written apart from the bridge's own parser: blanks
// around, at most one '+', then digits whose value is 1; the host's size limit holds.
bool RunsTheCallback(std::string_view object, std::string_view method, std::string_view arg) {
    if (object != game::AndroidTool::objName || method != "AdSuccessCallBack") return false;
    if (arg.size() > engine::Host::MaxArgLength) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!arg.empty() && blank(arg.front())) arg.remove_prefix(1);
    while (!arg.empty() && blank(arg.back())) arg.remove_suffix(1);
    if (!arg.empty() && arg.front() == '+') arg.remove_prefix(1);
    if (arg.empty()) return false;
    for (char c : arg)
        if (c < '0' || c > '9') return false;
    while (arg.size() > 1 && arg.front() == '0') arg.remove_prefix(1);
    return arg == "1";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const unsigned form = in.empty() ? 1 : static_cast<unsigned char>(in[0]);
    in = in.empty() ? in : in.substr(1);
    std::size_t pad = 0;
    if ((form & 2) != 0 && in.size() >= 2) {
        pad = static_cast<unsigned char>(in[0]) |
              static_cast<std::size_t>(static_cast<unsigned char>(in[1])) << 8;
        if ((form & 8) != 0) pad = engine::Host::MaxArgLength - 8 + pad % 16;
        in = in.substr(2);
    }
    std::string_view object = game::AndroidTool::objName, method = "AdSuccessCallBack", rest;
    if ((form & 1) == 0) {
        rest = in;
    } else {
        auto a = in.find('\n');
        auto b = a == std::string_view::npos ? a : in.find('\n', a + 1);
        object = in.substr(0, a);
        method = a == std::string_view::npos ? std::string_view() : in.substr(a + 1, b - a - 1);
        rest = b == std::string_view::npos ? std::string_view() : in.substr(b + 1);
    }
    const std::string padded = std::string(pad, (form & 4) != 0 ? '0' : ' ') + std::string(rest);
    const std::string_view arg = padded;

    int runs = 0;
    game::AndroidTool::single().CallAdEvent(game::AndroidToolEnum::OnAdd, [&runs] { ++runs; });
    world.host->ClearCalls();
    world.host->Send(object, method, arg);
    world.engine.Frame(0.02f);
    // The waiting callback stays for the next case; it must not point at this case's counter.
    game::AndroidTool::single().CallAdEvent(game::AndroidToolEnum::OnAdd, [] {});

    const bool want = RunsTheCallback(object, method, arg);
    if (runs != (want ? 1 : 0))
        fuzz::Fail("the callback ran " + std::to_string(runs) + " times for object '" +
                   engine::Log::Printable(object) + "', method '" + engine::Log::Printable(method) +
                   "', argument '" + engine::Log::Printable(arg) + "'");
    fuzz::Note(!want);
    return 0;
}
