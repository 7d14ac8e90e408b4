/*
 * Turns the JSON fields of one component into typed values and reports what does not fit through
 * the shared TreeBuild. The typed reads look a field up with Find, which notes the name in _asked,
 * convert it into a local, and assign the caller's variable only once the whole conversion has
 * succeeded. UnreadFields compares the JSON keys with _asked, so it means something only after the
 * component has done its reads. Child references are not resolved here: their path and a bind
 * callback go to TreeBuild::Defer. Nested and ForEach run a callback on an inner reader that
 * shares the build, scope and object but keeps its own _asked.
 */
#include "engine/assets/FieldReader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/assets/ObjectTree.h"

namespace engine {

using nlohmann::json;

namespace detail {

std::string TypeName(std::type_index type) {
    int status = 0;
    // With a null buffer __cxa_demangle allocates the result with malloc, so it has to be released
    // with free, after the text is copied into name. On failure raw is null, the mangled name is
    // used instead and free(nullptr) does nothing.
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    std::free(raw);
    // Strips only a leading namespace, so "engine::Transform" becomes "Transform", while a
    // namespace inside template arguments stays.
    for (std::string_view prefix : {"engine::", "game::"})
        if (name.starts_with(prefix)) name.erase(0, prefix.size());
    return name;
}

}  // namespace detail

namespace {

bool ToInt(const json& j, int& out) {
    if (j.is_number_integer()) {
        // is_number_integer is also true for unsigned values, so these are split off and compared
        // as unsigned. 3000000000 is above 2147483647 and fails here, and values past the int64
        // range never get the chance to turn negative.
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // The range test must come before the cast, because converting an out-of-range double to
        // int is undefined. NaN fails the trunc comparison, since it is unequal to itself, and
        // infinity passes that but fails the range test.
        if (std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// One overload per value type; `expected` names the form for the error line.
bool Convert(const json& j, float& out, const char*& expected) {
    // Set before converting, because callers read it only after a failure. A number can still fail
    // on range, so it gets a different wording from a value that is no number at all.
    expected = j.is_number() ? "a number within float range" : "a number";
    return detail::ToFloat(j, out);
}
bool Convert(const json& j, int& out, const char*& expected) {
    expected = "a whole number";
    return ToInt(j, out);
}
bool Convert(const json& j, bool& out, const char*& expected) {
    expected = "true or false";
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
bool Convert(const json& j, std::string& out, const char*& expected) {
    expected = "a string";
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
bool Convert(const json& j, glm::vec2& out, const char*& expected) {
    expected = "[x, y]";
    // The vector is filled through a pointer to its first component, so the count passed must
    // match the vector's length.
    return detail::ToVec(j, 2, &out.x);
}
bool Convert(const json& j, glm::vec3& out, const char*& expected) {
    expected = "[x, y, z]";
    return detail::ToVec(j, 3, &out.x);
}
bool Convert(const json& j, glm::vec4& out, const char*& expected) {
    expected = "[x, y, z, w]";
    return detail::ToVec(j, 4, &out.x);
}

// "Panel/Button" or {"ref": "Panel/Button"}.
const std::string* RefPath(const json& j) {
    // The returned pointer leads into the JSON itself, so it stays valid only as long as that JSON
    // lives unchanged.
    if (j.is_string()) return &j.get_ref<const std::string&>();
    // Exactly one key is allowed: an object that carries anything beside "ref" is rejected rather
    // than partly ignored.
    if (j.is_object() && j.size() == 1) {
        auto it = j.find("ref");
        if (it != j.end() && it->is_string()) return &it->get_ref<const std::string&>();
    }
    return nullptr;
}

// "Sprites/Star" or {"asset": "Sprites/Star"}.
const std::string* AssetPathOf(const json& j) {
    if (j.is_string()) return &j.get_ref<const std::string&>();
    if (j.is_object() && j.size() == 1) {
        auto it = j.find("asset");
        if (it != j.end() && it->is_string()) return &it->get_ref<const std::string&>();
    }
    return nullptr;
}

}  // namespace

// Keeps pointers to the JSON, build, scope and object, so all four must outlive the reader. Only
// the two strings are owned.
FieldReader::FieldReader(const json& fields, detail::TreeBuild& build,
                         const detail::RefScope& scope, GameObject& object, std::string owner,
                         std::string objectPath)
    : _fields(&fields),
      _build(&build),
      _scope(&scope),
      _object(&object),
      _owner(std::move(owner)),
      _objectPath(std::move(objectPath)) {}

FieldReader::~FieldReader() = default;

const std::string& FieldReader::File() const {
    // Static, because the function returns a reference and a scope without a label has no string
    // to refer to.
    static const std::string Memory = "<memory>";
    return _scope->label ? *_scope->label : Memory;
}

std::string FieldReader::FieldLabel(std::string_view field) const {
    // For example: object 'Panel/Icon', field 'Image.material.tint', where 'Image.material' is the
    // owner of a nested reader.
    return "object '" + _objectPath + "', field '" + _owner + "." + std::string(field) + "'";
}

const json* FieldReader::Find(std::string_view field) const {
    // Noted before the lookup, so a field that turns out to have the wrong type still counts as
    // asked and is not reported a second time as unused. Repeated lookups add duplicates, which do
    // not change what UnreadFields finds.
    _asked.emplace_back(field);
    if (!_fields->is_object()) return nullptr;
    auto it = _fields->find(field);
    // An explicit null is treated like a missing field: no error, and the caller keeps its value.
    if (it == _fields->end() || it->is_null()) return nullptr;
    return &*it;
}

bool FieldReader::Has(std::string_view field) const {
    // Goes through Find, so merely testing for a field marks it as used.
    return Find(field) != nullptr;
}

// The message promises that the default is kept, so callers must not have touched their output
// when they call this.
void FieldReader::TypeError(std::string_view field, std::string_view expected, const json& got) {
    _build->Report(*_scope, LogLevel::Error,
                   FieldLabel(field) + ": expected " + std::string(expected) + ", got " +
                       got.type_name() + " " + detail::Shown(got) + "; keeping its default");
}

void FieldReader::Error(std::string_view field, std::string_view problem) {
    _build->Report(*_scope, LogLevel::Error, FieldLabel(field) + ": " + std::string(problem));
}

template <class T>
bool FieldReader::ReadValue(std::string_view field, T& value) {
    const json* j = Find(field);
    if (!j) return false;
    const char* expected = "";
    // Converts into a local, so whatever a failed conversion wrote is thrown away and `value`
    // keeps what it had.
    T v{};
    if (!Convert(*j, v, expected)) {
        TypeError(field, expected, *j);
        return false;
    }
    value = std::move(v);
    return true;
}

// The public overloads forward to the private template, whose body is visible only in this source
// file. A new value type needs a Convert overload as well as a Read overload.
bool FieldReader::Read(std::string_view field, float& value) {
    return ReadValue(field, value);
}
bool FieldReader::Read(std::string_view field, int& value) {
    return ReadValue(field, value);
}
bool FieldReader::Read(std::string_view field, bool& value) {
    return ReadValue(field, value);
}
bool FieldReader::Read(std::string_view field, std::string& value) {
    return ReadValue(field, value);
}
bool FieldReader::Read(std::string_view field, glm::vec2& value) {
    return ReadValue(field, value);
}
bool FieldReader::Read(std::string_view field, glm::vec3& value) {
    return ReadValue(field, value);
}
bool FieldReader::Read(std::string_view field, glm::vec4& value) {
    return ReadValue(field, value);
}

// Has its own name because Read for glm::vec4 already means four plain numbers; a colour has other
// accepted forms, such as a hex string.
bool FieldReader::ReadColor(std::string_view field, glm::vec4& value) {
    const json* j = Find(field);
    if (!j) return false;
    auto c = detail::ToColor(*j);
    if (!c) {
        TypeError(field, "a colour ([r, g, b, a] in 0..1 or \"#RRGGBBAA\")", *j);
        return false;
    }
    value = *c;
    return true;
}

// `fallback` doubles as the output: Read overwrites it only on success. With a fallback of 5, a
// missing field gives 5, the value 2 gives 2, and a string logs an error and gives 5. The other
// fallback getters work the same way.
float FieldReader::Float(std::string_view field, float fallback) {
    Read(field, fallback);
    return fallback;
}
int FieldReader::Int(std::string_view field, int fallback) {
    Read(field, fallback);
    return fallback;
}
bool FieldReader::Bool(std::string_view field, bool fallback) {
    Read(field, fallback);
    return fallback;
}
std::string FieldReader::String(std::string_view field, std::string fallback) {
    Read(field, fallback);
    return fallback;
}
glm::vec2 FieldReader::Vec2(std::string_view field, glm::vec2 fallback) {
    Read(field, fallback);
    return fallback;
}
glm::vec3 FieldReader::Vec3(std::string_view field, glm::vec3 fallback) {
    Read(field, fallback);
    return fallback;
}
glm::vec4 FieldReader::Vec4(std::string_view field, glm::vec4 fallback) {
    Read(field, fallback);
    return fallback;
}
glm::vec4 FieldReader::Color(std::string_view field, glm::vec4 fallback) {
    ReadColor(field, fallback);
    return fallback;
}

template <class T>
bool FieldReader::ReadArray(std::string_view field, std::vector<T>& values) {
    const json* j = Find(field);
    if (!j) return false;
    if (!j->is_array()) {
        T probe{};
        const char* expected = "";
        Convert(json(), probe, expected);  // fails, but names the element form
        TypeError(field, std::string("an array of ") + expected, *j);
        return false;
    }
    // Elements gather here and are moved into `values` at the end, so one bad element leaves the
    // caller's vector whole. An empty JSON array succeeds and empties `values`.
    std::vector<T> out;
    out.reserve(j->size());
    for (std::size_t i = 0; i < j->size(); ++i) {
        // A separate local is also what lets this work for std::vector<bool>, whose elements are
        // proxies and cannot bind to a bool reference.
        T v{};
        const char* expected = "";
        if (!Convert((*j)[i], v, expected)) {
            // Names the element as well as the field, for example "points[2]" for the third one.
            TypeError(std::string(field) + "[" + std::to_string(i) + "]", expected, (*j)[i]);
            return false;
        }
        out.push_back(std::move(v));
    }
    values = std::move(out);
    return true;
}

// The header only declares ReadArray, so each element type used elsewhere must be instantiated
// here or the program will not link.
template bool FieldReader::ReadArray<float>(std::string_view, std::vector<float>&);
template bool FieldReader::ReadArray<int>(std::string_view, std::vector<int>&);
template bool FieldReader::ReadArray<bool>(std::string_view, std::vector<bool>&);
template bool FieldReader::ReadArray<std::string>(std::string_view, std::vector<std::string>&);
template bool FieldReader::ReadArray<glm::vec2>(std::string_view, std::vector<glm::vec2>&);
template bool FieldReader::ReadArray<glm::vec3>(std::string_view, std::vector<glm::vec3>&);
template bool FieldReader::ReadArray<glm::vec4>(std::string_view, std::vector<glm::vec4>&);

bool FieldReader::ReadColors(std::string_view field, std::vector<glm::vec4>& values) {
    const json* j = Find(field);
    if (!j) return false;
    if (!j->is_array()) {
        TypeError(field, "an array of colours", *j);
        return false;
    }
    // Same all-or-nothing rule as ReadArray, with ToColor in place of Convert.
    std::vector<glm::vec4> out;
    for (std::size_t i = 0; i < j->size(); ++i) {
        auto c = detail::ToColor((*j)[i]);
        if (!c) {
            TypeError(std::string(field) + "[" + std::to_string(i) + "]", "a colour", (*j)[i]);
            return false;
        }
        out.push_back(*c);
    }
    values = std::move(out);
    return true;
}

bool FieldReader::Nested(std::string_view field, const std::function<void(FieldReader&)>& read) {
    const json* j = Find(field);
    if (!j) return false;
    if (!j->is_object()) {
        TypeError(field, "an object", *j);
        return false;
    }
    // The owner grows with the depth: "Image" with field "material" becomes "Image.material", so
    // messages from the inner reader show the full path.
    FieldReader inner(*j, *_build, *_scope, *_object, _owner + "." + std::string(field),
                      _objectPath);
    read(inner);
    // Must run after the callback and before `inner` goes away. The outer reader knows only the
    // key of the nested object, so nobody else could report the unused names inside it.
    for (auto& unread : inner.UnreadFields())
        _build->Report(*_scope, LogLevel::Warning,
                       "object '" + _objectPath + "': field '" + inner._owner + "." + unread +
                           "' is not used");
    // True means the object was there and was read; errors in single inner fields do not change
    // it.
    return true;
}

std::size_t FieldReader::ForEach(std::string_view field,
                                 const std::function<void(FieldReader&, std::size_t)>& read) {
    const json* j = Find(field);
    if (!j) return 0;
    if (!j->is_array()) {
        TypeError(field, "an array of objects", *j);
        return 0;
    }
    std::size_t ran = 0;
    for (std::size_t i = 0; i < j->size(); ++i) {
        std::string element = std::string(field) + "[" + std::to_string(i) + "]";
        if (!(*j)[i].is_object()) {
            TypeError(element, "an object", (*j)[i]);
            // A bad element is skipped and the rest still run, unlike ReadArray. The callback gets
            // the index in the file, so [{}, 5, {}] runs with 0 and 2 and returns 2.
            continue;
        }
        FieldReader inner((*j)[i], *_build, *_scope, *_object, _owner + "." + element, _objectPath);
        read(inner, i);
        ++ran;
        for (auto& unread : inner.UnreadFields())
            _build->Report(*_scope, LogLevel::Warning,
                           "object '" + _objectPath + "': field '" + inner._owner + "." + unread +
                               "' is not used");
    }
    return ran;
}

// True means only that a well-formed path was queued. Whether the object exists is settled later,
// when `bind` is called with it and returns false if the wanted type is not on it.
bool FieldReader::DeferRef(std::string_view field, std::string typeName,
                           std::function<bool(GameObject&)> bind) {
    const json* j = Find(field);
    if (!j) return false;
    const std::string* path = RefPath(*j);
    if (!path) {
        TypeError(field, "a child path", *j);
        return false;
    }
    // The label is built now as a string of its own, so a later message does not need this reader.
    _build->Defer(*_scope, *path, FieldLabel(field), std::move(typeName), std::move(bind));
    return true;
}

bool FieldReader::CountRefs(std::string_view field, std::size_t& count) {
    const json* j = Find(field);
    if (!j) return false;
    if (!j->is_array()) {
        TypeError(field, "an array of child paths", *j);
        return false;
    }
    // Checks every element before setting `count`, because ReadRefs then calls DeferRefAt, which
    // relies on these checks having passed.
    for (std::size_t i = 0; i < j->size(); ++i) {
        if (!RefPath((*j)[i])) {
            TypeError(std::string(field) + "[" + std::to_string(i) + "]", "a child path", (*j)[i]);
            return false;
        }
    }
    count = j->size();
    return true;
}

// Call only after CountRefs succeeded for the same field and with an index below its count: both
// the lookup and the path are dereferenced without a test.
void FieldReader::DeferRefAt(std::string_view field, std::size_t index, std::string typeName,
                             std::function<bool(GameObject&)> bind) {
    const json& element = (*Find(field))[index];
    _build->Defer(*_scope, *RefPath(element),
                  FieldLabel(std::string(field) + "[" + std::to_string(index) + "]"),
                  std::move(typeName), std::move(bind));
}

bool FieldReader::AssetPath(std::string_view field, std::string& path) {
    const json* j = Find(field);
    if (!j) return false;
    const std::string* p = AssetPathOf(*j);
    if (!p) {
        TypeError(field, "a resource path", *j);
        return false;
    }
    // Copies the path out of the JSON. Loading is left to the templates in the header, which know
    // the resource type.
    path = *p;
    return true;
}

bool FieldReader::AssetPaths(std::string_view field, std::vector<std::string>& paths) {
    const json* j = Find(field);
    if (!j) return false;
    if (!j->is_array()) {
        TypeError(field, "an array of resource paths", *j);
        return false;
    }
    // Collected first, so one malformed entry leaves `paths` as it was and nothing gets loaded.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < j->size(); ++i) {
        const std::string* p = AssetPathOf((*j)[i]);
        if (!p) {
            TypeError(std::string(field) + "[" + std::to_string(i) + "]", "a resource path",
                      (*j)[i]);
            return false;
        }
        out.push_back(*p);
    }
    paths = std::move(out);
    return true;
}

// For a path that was well formed but gave no resource. ReadAssets passes the field without an
// index, so it is the path that tells which entry is meant.
void FieldReader::ReportMissingAsset(std::string_view field, const std::string& path) {
    _build->Report(*_scope, LogLevel::Error,
                   FieldLabel(field) + ": nothing loads from '" + path + "'");
}

// Unlike Find it also returns an explicit null, so the caller can tell "field": null from a
// missing field. It still marks the name as asked.
const json* FieldReader::Raw(std::string_view field) {
    _asked.emplace_back(field);
    if (!_fields->is_object()) return nullptr;
    auto it = _fields->find(field);
    return it == _fields->end() ? nullptr : &*it;
}

std::vector<std::string> FieldReader::UnreadFields() const {
    std::vector<std::string> out;
    if (!_fields->is_object()) return out;
    // A key set to null is listed too if no read asked for it.
    for (auto& [key, value] : _fields->items())
        if (std::find(_asked.begin(), _asked.end(), key) == _asked.end()) out.push_back(key);
    return out;
}

}  // namespace engine
