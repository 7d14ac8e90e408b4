// The play-script parser: any bytes give commands or one error naming the file and line,
// and what parses holds only numbers a run can use.
#include <cmath>
#include <string>

#include "FuzzDriver.h"
#include "app/script/Script.h"

const char* const fuzz::HarnessName = "script";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = app::ParseScript(text, "fuzz.script");
    if (!parsed.error.empty()) {
        if (parsed.error.rfind("fuzz.script:", 0) != 0 || !parsed.commands.empty())
            fuzz::Fail("a refusal without the file and line: " + parsed.error);
        fuzz::Note(true);
        return 0;
    }
    for (const auto& c : parsed.commands) {
        if (!std::isfinite(c.seconds) || c.seconds < 0 || c.seconds > app::ScriptLimits::Seconds ||
            !std::isfinite(c.vec.x) || !std::isfinite(c.vec.y))
            fuzz::Fail("line " + std::to_string(c.line) + " parsed to a number a run cannot use");
    }
    fuzz::Note(false);
    return 0;
}
