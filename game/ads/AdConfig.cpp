/*
 * Turns a JSON settings file into an AdConfig, falling back field by field to the struct's
 * defaults. Load opens and parses the file, then hands the tree to FromJson, which wraps the
 * identity and ads sections in a SectionReader each and passes the host section on to the engine.
 * A reader writes to its output only after a value passes its check, so one bad entry costs only
 * itself.
 */
#include "game/ads/AdConfig.h"

#include <fstream>

#include "engine/core/Log.h"

namespace game {

namespace {

using nlohmann::json;

// Reads one field of a section; a wrong kind is logged (by name, never by value: some of
// these are account ids) and leaves `out` as it was.
class SectionReader {
  public:
    // A missing section is silent, while one of the wrong kind is logged once here. Both leave
    // `_json` null, so later lookups find nothing and keep the defaults. `_json` points into
    // `root`, which must outlive the reader.
    SectionReader(const json& root, const char* section, const std::string& origin)
        : _section(section), _origin(origin) {
        auto it = root.find(section);
        if (it == root.end()) return;
        if (it->is_object())
            _json = &*it;
        else
            engine::Log::Warning(origin + ": \"" + section +
                                 "\" must be an object; using placeholders");
    }

    const json* Find(const char* key) const {
        if (!_json) return nullptr;
        auto it = _json->find(key);
        return it == _json->end() ? nullptr : &*it;
    }

    void Text(const char* key, std::string& out) const {
        if (const json* v = Find(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                Bad(key, "a text");
        }
    }
    void Int(const char* key, int& out, int min, int max) const {
        IntIn(Find(key), key, out, min, max);
    }
    // Takes the value rather than looking it up, so nested fields can share the check; `key`
    // serves only the log message. A null value means the field is absent and is not reported.
    void IntIn(const json* v, const std::string& key, int& out, int min, int max) const {
        if (!v) return;
        // The range is tested as long long before narrowing to int: 4294967297 is refused here,
        // where a plain conversion could have turned it into 1. A number written as 12.0 is not an
        // integer kind and is refused too.
        if (v->is_number_integer() && v->get<long long>() >= min && v->get<long long>() <= max)
            out = v->get<int>();
        else
            Bad(key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    void Bool(const char* key, bool& out) const {
        if (const json* v = Find(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                Bad(key, "true or false");
        }
    }
    // A text of exactly `length` characters from `alphabet`, described as `kind`.
    void Id(const char* key, std::string& out, std::size_t length, std::string_view alphabet,
            const char* kind) const {
        // Read into a local first, so an id that fails the check never reaches `out`: a
        // 31-character videoId is dropped whole and the earlier value stays.
        std::string value;
        if (!Find(key)) return;
        Text(key, value);
        bool ok = value.size() == length && value.find_first_not_of(alphabet) == std::string::npos;
        if (ok)
            out = value;
        else
            Bad(key, std::to_string(length) + " " + kind);
    }
    void Bad(const std::string& key, const std::string& expected) const {
        engine::Log::Warning(_origin + ": " + _section + "." + key + " must be " + expected +
                             "; ignored");
    }

  private:
    const json* _json = nullptr;
    std::string _section;
    std::string _origin;
};

constexpr std::string_view Digits = "0123456789";
constexpr std::string_view LowerHex = "0123456789abcdef";

}  // namespace

AdConfig AdConfig::FromJson(const json& root, const std::string& origin) {
    AdConfig c;
    if (!root.is_object()) {
        engine::Log::Warning(origin + ": the settings must be a JSON object; using placeholders");
        return c;
    }
    SectionReader identity(root, "identity", origin);
    identity.Text("owner", c.ownerName);
    identity.Text("registration", c.registrationNumber);
    identity.Int("ageLimit", c.ageLimit, 0, 99);
    identity.Text("company", c.company);
    identity.Text("email", c.email);
    if (const json* date = identity.Find("date")) {
        if (date->is_object()) {
            // Null for an absent key, which IntIn skips silently. Each part of the date stands
            // alone: a month of 13 is logged and stays 1, while a valid year beside it still
            // applies.
            auto field = [&](const char* key) {
                auto it = date->find(key);
                return it == date->end() ? nullptr : &*it;
            };
            identity.IntIn(field("year"), "date.year", c.year, 1970, 9999);
            identity.IntIn(field("month"), "date.month", c.month, 1, 12);
            identity.IntIn(field("day"), "date.day", c.day, 1, 31);
            identity.IntIn(field("hour"), "date.hour", c.hour, 0, 23);
        } else {
            identity.Bad("date", "an object");
        }
    }

    SectionReader ads(root, "ads", origin);
    ads.Bool("testMode", c.testMode);
    ads.Id("appId", c.appId, 9, Digits, "decimal digits");
    ads.Id("videoId", c.videoId, 32, LowerHex, "lowercase hexadecimal digits");
    ads.Id("customId", c.customId, 32, LowerHex, "lowercase hexadecimal digits");
    ads.Id("bannerId", c.bannerId, 32, LowerHex, "lowercase hexadecimal digits");

    auto host = root.find("host");
    // Called even without a host section, with a null JSON value in its place, so the host
    // settings are built on one path.
    c.host = engine::HostSettings::FromJson(host == root.end() ? json() : *host, origin);
    return c;
}

AdConfig AdConfig::Load(const std::filesystem::path& file) {
    // A folder opens as a stream on Linux, then throws from its first read.
    std::error_code ec;
    std::ifstream in;
    // The error code overload reports a failed lookup as false instead of throwing. The stream
    // then stays closed, and the check below covers missing files, folders and unreadable files
    // alike.
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open() || !in) {
        engine::Log::Warning("host settings: cannot read " + file.string() +
                             "; using placeholders");
        return {};
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before the tree is used.
    json root = json::parse(in, nullptr, false);
    if (root.is_discarded()) {
        engine::Log::Warning("host settings: " + file.string() +
                             " is not valid JSON; using placeholders");
        return {};
    }
    return FromJson(root, file.filename().string());
}

}  // namespace game
