/*
 * Gives asset tests a log recorder, file helpers, small components that read fields and
 * references, and a fixture that resets the global resource store and component registry around
 * each test. The fixture registers the components by name, so that loaded data can fill them
 * through ReadFields. Results are then read from public fields, the captured log and the journal,
 * which Recorder reaches through a global pointer that the fixture sets and clears.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace assets_test {

// Every log line while it lives, with its level.
class LogCapture {
  public:
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    LogCapture() {
        engine::Log::SetQuiet(true);
        // The text arrives as a view, so it is copied into a string that outlives the call.
        _id = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    ~LogCapture() {
        // The listener holds `this`, so it has to go before the object does. Quiet is then turned
        // off whatever it was before, so of two overlapping captures the first to end turns it off
        // for both.
        engine::Log::RemoveListener(_id);
        engine::Log::SetQuiet(false);
    }
    // A copy would share `_id` and remove the original's listener when destroyed.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Case-sensitive and in log order; an empty `part` matches every line.
    std::vector<std::string> Containing(const std::string& part) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.text.find(part) != std::string::npos) out.push_back(l.text);
        return out;
    }
    std::size_t Count(engine::LogLevel level) const {
        std::size_t n = 0;
        for (auto& l : lines) n += l.level == level;
        return n;
    }
    std::string All() const {
        std::string out;
        for (auto& l : lines) out += l.text + "\n";
        return out;
    }
    void Clear() { lines.clear(); }

    std::vector<Line> lines;

  private:
    int _id = 0;
};

// The checked-in fixtures beside these tests.
inline std::filesystem::path FixtureRoot() {
    return std::filesystem::path(JW_SOURCE_DIR) / "tests/engine/assets/fixtures";
}

// A fresh folder below the build tree for files a test writes itself.
inline std::filesystem::path ScratchDir(const std::string& name) {
    // A second call with the same name deletes what the first wrote, so tests need names of their
    // own.
    auto dir = std::filesystem::path(JW_BINARY_DIR) / "test-scratch/assets" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line endings as given. The temporary stream closes at the end of the
    // statement, so the file can be read straight after.
    std::ofstream(file, std::ios::binary) << text;
}

// Records lifecycle calls as "<object>.<call>" in one journal shared by a test.
inline std::vector<std::string>* g_journal = nullptr;

class Recorder : public engine::Component {
  public:
    engine::Handle<engine::GameObject> target;
    // Taken from `target` in Awake, so true shows that the reference was filled in before Awake
    // ran.
    bool targetSetAtAwake = false;

    void ReadFields(engine::FieldReader& reader) override { reader.ReadRef("target", target); }

  protected:
    void Awake() override {
        targetSetAtAwake = static_cast<bool>(target);
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }

  private:
    void Note(const char* what) {
        if (g_journal) g_journal->push_back(GetGameObject()->Name() + "." + what);
    }
};

// One field of each kind a component can read.
class Everything : public engine::Component {
  public:
    float speed = 1.5f;
    int count = 7;
    bool loop = false;
    std::string title = "none";
    glm::vec2 size{1.0f, 2.0f};
    glm::vec3 offset{0.0f, 0.0f, 0.0f};
    glm::vec4 weights{0.0f};
    glm::vec4 tint{1.0f};
    std::vector<int> levels{9};
    std::vector<std::string> names;
    std::vector<glm::vec4> palette;
    float innerGain = 0.0f;
    std::vector<float> steps;
    // Starts true, so a false value shows that ReadFields ran and did not find the field.
    bool hadMissing = true;

    void ReadFields(engine::FieldReader& r) override {
        r.Read("speed", speed);
        // The current value goes in as the fallback, so the default is written once, in the
        // member's initialiser.
        count = r.Int("count", count);
        loop = r.Bool("loop", loop);
        title = r.String("title", title);
        size = r.Vec2("size", size);
        r.Read("offset", offset);
        r.Read("weights", weights);
        tint = r.Color("tint", tint);
        r.ReadArray("levels", levels);
        r.ReadArray("names", names);
        r.ReadColors("palette", palette);
        r.Nested("inner", [this](engine::FieldReader& inner) { innerGain = inner.Float("gain"); });
        // This appends, so reading the fields twice into one object would double `steps`.
        r.ForEach("stepList", [this](engine::FieldReader& step, std::size_t) {
            steps.push_back(step.Float("at"));
        });
        hadMissing = r.Has("missing");
    }
};

// Child references of every kind.
class Linker : public engine::Component {
  public:
    engine::Handle<engine::GameObject> object;
    engine::Handle<engine::Transform> transform;
    engine::Handle<Recorder> recorder;
    std::vector<engine::Handle<engine::GameObject>> list;

    void ReadFields(engine::FieldReader& r) override {
        r.ReadRef("object", object);
        r.ReadRef("transform", transform);
        r.ReadRef("recorder", recorder);
        r.ReadRefs("list", list);
    }
};

// A Transform subclass standing in for the UI's RectTransform.
class FakeRect : public engine::Transform {
  public:
    glm::vec2 anchorMin{0.5f}, sizeDelta{100.0f};
    void ReadFields(engine::FieldReader& r) override {
        r.Read("anchorMin", anchorMin);
        r.Read("sizeDelta", sizeDelta);
        // Without the check, data that gives no scale would set the transform's scale to 1.
        if (r.Has("scale")) SetLocalScale(r.Vec3("scale", glm::vec3(1.0f)));
    }
};

// A resource type with a loader the tests control.
struct Note {
    std::string text;
    std::shared_ptr<Note> inner;  // a resource holding another
};

class AssetUser : public engine::Component {
  public:
    std::shared_ptr<Note> note;
    std::vector<std::shared_ptr<Note>> notes;
    void ReadFields(engine::FieldReader& r) override {
        r.ReadAsset("note", note);
        r.ReadAssets("notes", notes);
    }
};

inline void RegisterTestComponents() {
    engine::ComponentRegistry::Register<Recorder>("Recorder");
    engine::ComponentRegistry::Register<Everything>("Everything");
    engine::ComponentRegistry::Register<Linker>("Linker");
    // Registered under the UI type's name, so data that asks for a RectTransform gets a FakeRect
    // here.
    engine::ComponentRegistry::Register<FakeRect>("RectTransform");
    engine::ComponentRegistry::Register<AssetUser>("AssetUser");
}

// The fixture does not call this; a test that loads notes has to.
inline void RegisterNoteLoader() {
    engine::Resources::RegisterLoader<Note>(
        {".note"}, [](const std::filesystem::path& file) -> std::shared_ptr<Note> {
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            // Compared with the whole file, so "bad" followed by a newline loads as an ordinary
            // note. This word and the next give the two ways a loader can fail: a null result and
            // an exception.
            if (text == "bad") return nullptr;
            if (text == "throw") throw std::runtime_error("unreadable note");
            auto note = std::make_shared<Note>(Note{text, nullptr});
            // A file holding "->b.note" keeps that text and loads "b.note" as `inner`, while the
            // outer load is still under way.
            if (text.starts_with("->")) note->inner = engine::Resources::Load<Note>(text.substr(2));
            return note;
        });
}

// A clean resource store and registry over the fixtures, and an engine.
class AssetsTest : public ::testing::Test {
  protected:
    // The members already exist here, so the capture was listening while the engine was built. The
    // resets come before the root and registrations, which they could otherwise wipe.
    AssetsTest() {
        engine::Resources::Reset();
        engine::ComponentRegistry::Reset();
        engine::Resources::SetRoot(FixtureRoot());
        engine::RegisterAssetLoaders();
        RegisterTestComponents();
        g_journal = &journal;
    }
    // The journal is unhooked first, so lifecycle calls made while the members are destroyed go
    // unrecorded.
    ~AssetsTest() override {
        g_journal = nullptr;
        engine::Resources::Reset();
        engine::ComponentRegistry::Reset();
    }

    std::vector<std::string> journal;
    LogCapture log;
    // Declared last and so destroyed first, while `log` is still listening.
    engine::Engine engine;
};

}  // namespace assets_test
