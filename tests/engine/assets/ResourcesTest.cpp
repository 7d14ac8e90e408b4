/*
 * Exercises the Resources cache with small files written into a scratch folder: which paths are
 * accepted, which loader runs, what is remembered and what is released. Resources keeps its root,
 * loaders and cache for the whole process, so the fixture resets it around a test, then sets the
 * root and registers the note loader. Tests put their files down before the first load, because a
 * miss is cached just as a hit is. LoadCount() tells loader runs from cache hits, and the captured
 * log tells one report from two.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "AssetsTestSupport.h"
#include "engine/assets/Prefab.h"

using namespace engine;
using namespace assets_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ResourcesTest : public ::testing::Test {
  protected:
    // The scratch folder is named after the running test, so two tests of this suite do not see
    // each other's files. Reset comes before SetRoot and the loader registration, so that both are
    // applied to a fresh state.
    ResourcesTest()
        : root(ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        Resources::Reset();
        Resources::SetRoot(root);
        RegisterNoteLoader();
    }
    ~ResourcesTest() override { Resources::Reset(); }

    // The relative path carries the extension, while Load is mostly called without it: what is put
    // at "Notes/A.note" is loaded as "Notes/A".
    void Put(const std::string& relative, const std::string& text) {
        WriteFile(root / relative, text);
    }

    std::filesystem::path root;
    LogCapture log;
};

// The path is a std::string and not a char pointer so that a row can hold a NUL in the middle.
struct PathRow {
    const char* name;
    std::string path;
    bool safe;
};

class SafePathTest : public ::testing::TestWithParam<PathRow> {};

TEST_P(SafePathTest, JudgesResourcePaths) {
    EXPECT_EQ(Resources::IsSafePath(GetParam().path), GetParam().safe) << GetParam().name;
}

// The rule is about whole segments: ".." alone between slashes is refused, while "a..b" and
// "..hidden" are ordinary names. The NUL row gives its length by hand, 12 for "Sprites/Star", 1
// for the NUL and 8 for the rest, 21 in all; without it the string would end at the NUL and look
// like a good path.
INSTANTIATE_TEST_SUITE_P(
    Paths, SafePathTest,
    ::testing::Values(PathRow{"plain", "Prefab/UIPrefab/Tip", true},
                      PathRow{"one segment", "Tip", true},
                      PathRow{"dots inside a name", "Sprites/a..b", true},
                      PathRow{"leading dots in a name", "..hidden/x", true},
                      PathRow{"empty", "", false}, PathRow{"absolute", "/etc/passwd", false},
                      PathRow{"parent", "..", false}, PathRow{"parent first", "../secret", false},
                      PathRow{"parent in the middle", "Sprites/../../secret", false},
                      PathRow{"parent last", "Sprites/..", false},
                      PathRow{"backslash", "Sprites\\Star", false},
                      PathRow{"backslash parent", "..\\secret", false},
                      PathRow{"nul", std::string("Sprites/Star\0/../../x", 21), false}),
    [](const auto& rowInfo) {
        // GoogleTest takes letters, digits and underscores in a parameter name, so "one segment"
        // becomes "one_segment". Two rows must not end up with the same name.
        std::string n = rowInfo.param.name;
        for (auto& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        // The cast to unsigned char above matters because std::isalnum is undefined for negative
        // values other than EOF.
        return n;
    });

TEST_F(ResourcesTest, RefusedPathsLoadNothingAndNeverTouchTheDisk) {
    // A real file just outside the root, reachable through "..".
    WriteFile(root.parent_path() / "outside.note", "secret");
    // The three forms are a step to the parent, an absolute path and a parent step written with
    // backslashes.
    for (std::string path : {std::string("../outside"), (root.parent_path() / "outside").string(),
                             std::string("a\\..\\..\\outside")}) {
        log.Clear();
        EXPECT_EQ(Resources::Load<Note>(path), nullptr) << path;
        // Counted after Load and before Resolve, and the log was cleared for this path, so the one
        // line belongs to this Load.
        EXPECT_EQ(log.Containing("refused").size(), 1u) << path << "\n" << log.All();
        EXPECT_FALSE(Resources::Resolve(path, {".note"}).has_value()) << path;
    }
    // LoadAll holds its folder to the same rule: the list is empty although outside.note lies in
    // that very folder.
    EXPECT_TRUE(Resources::LoadAll<Note>("..").empty());
    EXPECT_EQ(Resources::LoadCount(), 0);
}

TEST_F(ResourcesTest, MissingAssetIsNothingAndLoggedOnce) {
    // The second call is answered from the remembered miss, which is why the log below holds one
    // line and not two.
    EXPECT_EQ(Resources::Load<Note>("Notes/Absent"), nullptr);
    EXPECT_EQ(Resources::Load<Note>("Notes/Absent"), nullptr);
    auto lines = log.Containing("Notes/Absent");
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_THAT(lines[0], HasSubstr("nothing at"));
    // The miss is remembered: a file that appears later is not picked up until the cache goes.
    Put("Notes/Absent.note", "late");
    EXPECT_EQ(Resources::Load<Note>("Notes/Absent"), nullptr);
    // A path without a file runs no loader, so three calls leave the count at zero.
    EXPECT_EQ(Resources::LoadCount(), 0);
}

TEST_F(ResourcesTest, CacheHitDoesNotReload) {
    Put("Notes/A.note", "alpha");
    auto first = Resources::Load<Note>("Notes/A");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "alpha");
    auto second = Resources::Load<Note>("Notes/A");
    // This compares the pointers, so it asks for the same object and not just for equal text.
    EXPECT_EQ(first, second);
    EXPECT_EQ(Resources::LoadCount(), 1);
}

// The type is part of the cache key: one file gives a JSON value and a text asset under the same
// path, and each takes a loader run of its own.
TEST_F(ResourcesTest, TypesAreCachedApart) {
    RegisterAssetLoaders();
    Put("Data/Config.json", R"({"speed": 3})");
    auto json = Resources::Load<nlohmann::json>("Data/Config");
    auto text = Resources::Load<TextAsset>("Data/Config");
    ASSERT_TRUE(json);
    ASSERT_TRUE(text);
    EXPECT_EQ((*json)["speed"], 3);
    EXPECT_EQ(text->text, R"({"speed": 3})");
    EXPECT_EQ(Resources::LoadCount(), 2);
    // A type nobody registered a loader for is nothing, not a crash.
    EXPECT_EQ(Resources::Load<int>("Data/Config"), nullptr);
}

// The text breaks off before the value, so the parser has to fail. The failure belongs to the JSON
// type alone, and the later load as text still works.
TEST_F(ResourcesTest, DamagedJsonIsNothingWithItsFileNamed) {
    RegisterAssetLoaders();
    Put("Data/Broken.json", "{\"speed\": ");
    EXPECT_EQ(Resources::Load<nlohmann::json>("Data/Broken"), nullptr);
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_THAT(log.lines[0].text, HasSubstr("Data/Broken.json: bad JSON"));
    // The same file is still fine as plain text.
    EXPECT_EQ(Resources::Load<TextAsset>("Data/Broken")->text, "{\"speed\": ");
}

// A loader can fail by giving back nothing or by throwing. Both end as a null result for the
// caller and as a remembered miss.
TEST_F(ResourcesTest, FailedLoadIsRememberedAsAMiss) {
    Put("Notes/Bad.note", "bad");
    Put("Notes/Throws.note", "throw");
    EXPECT_EQ(Resources::Load<Note>("Notes/Bad"), nullptr);
    EXPECT_EQ(Resources::Load<Note>("Notes/Bad"), nullptr);
    EXPECT_EQ(Resources::Load<Note>("Notes/Throws"), nullptr);
    EXPECT_EQ(Resources::Load<Note>("Notes/Throws"), nullptr);
    // Four calls, two loader runs: a failed run counts, and the second call for the same path does
    // not run the loader again.
    EXPECT_EQ(Resources::LoadCount(), 2);
    auto thrown = log.Containing("unreadable note");
    ASSERT_EQ(thrown.size(), 1u) << log.All();
    EXPECT_THAT(thrown[0], HasSubstr("Throws.note"));
}

// A note that starts with "->" loads the path after it as its inner note, so this one asks for
// itself while its own load is still going on. The inner request gets nothing and the outer load
// goes on to succeed.
TEST_F(ResourcesTest, AResourceThatNeedsItselfStops) {
    Put("Notes/Self.note", "->Notes/Self");
    auto self = Resources::Load<Note>("Notes/Self");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->inner, nullptr);
    EXPECT_EQ(log.Containing("needs itself").size(), 1u) << log.All();
    // The nothing given to the inner request must not stay behind as a miss, or this would return
    // null.
    EXPECT_EQ(Resources::Load<Note>("Notes/Self"), self);
}

TEST_F(ResourcesTest, ExtensionsAreTriedInOrder) {
    // The loader returns the extension of the file it was handed, which lets the test read off the
    // file that was chosen. The order in the list decides: ".md" wins although "Both.txt" was
    // written first.
    Resources::RegisterLoader<TextAsset>({".md", ".txt"}, [](const std::filesystem::path& f) {
        return std::make_shared<TextAsset>(TextAsset{f.extension().string()});
    });
    Put("Docs/Both.txt", "");
    Put("Docs/Both.md", "");
    Put("Docs/Only.txt", "");
    EXPECT_EQ(Resources::Load<TextAsset>("Docs/Both")->text, ".md");
    EXPECT_EQ(Resources::Load<TextAsset>("Docs/Only")->text, ".txt");
    // A path that already names its file with a known extension works as well.
    EXPECT_EQ(Resources::Load<TextAsset>("Docs/Only.txt")->text, ".txt");
}

// The order is that of plain character codes, not of numbers or of the alphabet without case: "C"
// comes before the small letters, and "a10" before "a2" because '1' is less than '2'. A file with
// another extension, one in a subfolder and one whose loader fails are left out of the list.
TEST_F(ResourcesTest, LoadAllIsInFileNameOrderAndSharesTheCache) {
    for (auto name : {"b", "a10", "a2", "C"}) Put(std::string("Sheet/") + name + ".note", name);
    Put("Sheet/readme.txt", "not a note");
    Put("Sheet/Sub/deeper.note", "not direct");
    Put("Sheet/broken.note", "bad");
    auto all = Resources::LoadAll<Note>("Sheet");
    std::vector<std::string> texts;
    for (auto& n : all) texts.push_back(n->text);
    EXPECT_THAT(texts, ElementsAre("C", "a10", "a2", "b"));
    EXPECT_EQ(Resources::Load<Note>("Sheet/a2"), all[2]);
    // Twice gives the same list without loading again.
    long long loads = Resources::LoadCount();
    EXPECT_EQ(Resources::LoadAll<Note>("Sheet/"), all);
    EXPECT_EQ(Resources::LoadCount(), loads);
    EXPECT_TRUE(Resources::LoadAll<Note>("NoSuchFolder").empty());
}

TEST_F(ResourcesTest, UnloadUnusedReleasesOnlyWhatNobodyHolds) {
    Put("Notes/Kept.note", "kept");
    Put("Notes/Dropped.note", "dropped");
    Put("Notes/Inner.note", "inner");
    Put("Notes/Outer.note", "->Notes/Inner");
    auto kept = Resources::Load<Note>("Notes/Kept");
    // A weak pointer watches the note without holding it, so after this statement the cache is its
    // last owner.
    std::weak_ptr<Note> dropped = Resources::Load<Note>("Notes/Dropped");
    std::weak_ptr<Note> outer = Resources::Load<Note>("Notes/Outer");
    // Loading the outer note already brought this one in, so this is a cache hit: Kept, Dropped,
    // Outer and Inner make four loads.
    std::weak_ptr<Note> inner = Resources::Load<Note>("Notes/Inner");
    ASSERT_FALSE(dropped.expired());
    ASSERT_FALSE(inner.expired());
    EXPECT_EQ(Resources::LoadCount(), 4);

    // One call has to be enough for a chain: the inner note becomes unused once the outer one is
    // gone, so a single look at the owners at the start would leave it behind.
    Resources::UnloadUnused();
    EXPECT_TRUE(dropped.expired());
    // The inner note was held only by the outer one, which nothing held.
    EXPECT_TRUE(outer.expired());
    EXPECT_TRUE(inner.expired());
    // The held note is still a cache hit and the count stays at four; the dropped one has to be
    // read again, which makes five.
    EXPECT_EQ(Resources::Load<Note>("Notes/Kept"), kept);
    EXPECT_EQ(Resources::LoadCount(), 4);
    EXPECT_TRUE(Resources::Load<Note>("Notes/Dropped"));
    EXPECT_EQ(Resources::LoadCount(), 5);
}

TEST_F(ResourcesTest, RootComesFromTheEnvironmentUnlessSet) {
    const char* before = std::getenv("JETWASH_ASSETS");
    // Copied before setenv, which may make the pointer from getenv invalid.
    std::string saved = before ? before : "";
    Put("Notes/Env.note", "from env");
    setenv("JETWASH_ASSETS", root.c_str(), 1);
    // This drops the root that the fixture set, so the environment variable gets its say. The note
    // loader is registered anew afterwards.
    Resources::Reset();
    RegisterNoteLoader();
    EXPECT_EQ(Resources::Root(), root.lexically_normal());
    ASSERT_TRUE(Resources::Load<Note>("Notes/Env"));

    // Another root forgets what the old one gave, misses included.
    auto other = ScratchDir("RootOther");
    WriteFile(other / "Notes/Env.note", "other");
    Resources::SetRoot(other);
    EXPECT_EQ(Resources::Load<Note>("Notes/Env")->text, "other");
    // The variable belongs to the whole process, so it goes back to its old value, or to being
    // unset if it was not there.
    if (before)
        setenv("JETWASH_ASSETS", saved.c_str(), 1);
    else
        unsetenv("JETWASH_ASSETS");
}

TEST_F(ResourcesTest, NoRootLoadsNothing) {
    const char* before = std::getenv("JETWASH_ASSETS");
    std::string saved = before ? before : "";
    unsetenv("JETWASH_ASSETS");
    Resources::Reset();
    RegisterNoteLoader();
    EXPECT_EQ(Resources::Load<Note>("Notes/A"), nullptr);
    EXPECT_EQ(log.Containing("no assets folder").size(), 1u) << log.All();
    // No else is needed here: the variable was unset above and stays so if it was unset before.
    if (before) setenv("JETWASH_ASSETS", saved.c_str(), 1);
}

}  // namespace
