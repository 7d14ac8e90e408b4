/*
 * Checks how JSON values in a prefab's component entry become typed fields on a live component.
 * Text or a file becomes a Prefab, Instantiate makes a copy, and the tests compare the copy's
 * fields and the captured log. A value of the wrong kind costs one error line and leaves the field
 * at its default, while an absent one is silent. Unknown object keys are reported on loading,
 * unused component fields when a copy is made.
 */
#include <gmock/gmock.h>

#include "AssetsTestSupport.h"
#include "engine/assets/Prefab.h"

using namespace engine;
using namespace assets_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class FieldReaderTest : public AssetsTest {
  protected:
    // Runs before each test here, though only the asset reference test asks for a Note.
    FieldReaderTest() { RegisterNoteLoader(); }

    // One Everything component with these fields, built from text.
    Everything* Build(const std::string& fields) {
        // The text is spliced in after a comma, so it must hold at least one JSON member and no
        // outer braces: "count": 2.5 becomes {"type": "Everything", "count": 2.5}. The component
        // sits on a child so that log lines have a real path, Host/Kid, to be checked against.
        auto prefab = Prefab::Parse(
            R"({"name": "Host", "children": [{"name": "Kid", "components": [{"type": "Everything", )" +
                fields + "}]}]}",
            "Prefab/Inline.prefab.json");
        // Text that does not parse gives null, so callers assert on the result before they use it.
        if (!prefab) return nullptr;
        GameObject* go = prefab->Instantiate();
        return go->FindChild("Kid")->GetComponent<Everything>();
    }
};

TEST_F(FieldReaderTest, ReadsEveryKindOfField) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Fields"));
    ASSERT_TRUE(go);
    auto* e = go->GetComponent<Everything>();
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->speed, 2.25f);
    EXPECT_EQ(e->count, 4);
    EXPECT_TRUE(e->loop);
    EXPECT_EQ(e->title, "洗车");
    EXPECT_EQ(e->size, glm::vec2(3, 4));
    EXPECT_EQ(e->offset, glm::vec3(1, -2, 3.5f));
    EXPECT_EQ(e->weights, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(e->tint.r, 1.0f);
    // Colour channels are bytes over 255, so 128 reads as about 0.502 and 64 as about 0.251, not
    // exactly a half and a quarter.
    EXPECT_FLOAT_EQ(e->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(e->tint.b, 0.0f);
    EXPECT_FLOAT_EQ(e->tint.a, 64.0f / 255.0f);
    EXPECT_THAT(e->levels, ElementsAre(1, 2, 3));
    EXPECT_THAT(e->names, ElementsAre("a", "b"));
    EXPECT_THAT(e->palette, ElementsAre(glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1),
                                        glm::vec4(0, 0, 1, 0.5f)));
    // Nested in the file as "gain" inside "inner", but a flat member of the component.
    EXPECT_FLOAT_EQ(e->innerGain, 0.75f);
    EXPECT_THAT(e->steps, ElementsAre(1.0f, 2.5f));
    EXPECT_FALSE(e->hadMissing);  // null reads as absent
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(FieldReaderTest, AbsentFieldsKeepTheirDefaults) {
    auto* e = Build(R"("title": "only")");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title, "only");
    EXPECT_FLOAT_EQ(e->speed, 1.5f);
    EXPECT_EQ(e->count, 7);
    EXPECT_EQ(e->size, glm::vec2(1, 2));
    // An absent array keeps its default elements and is not emptied.
    EXPECT_THAT(e->levels, ElementsAre(9));
    EXPECT_EQ(e->tint, glm::vec4(1.0f));
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

struct WrongRow {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // JSON members in the form Build splices in.
    const char* fields;
    const char* field;     // as named in the log line
    const char* expected;  // the form the line asks for
};

class WrongTypeTest : public FieldReaderTest, public ::testing::WithParamInterface<WrongRow> {};

TEST_P(WrongTypeTest, OneLineNamingFileObjectAndFieldAndTheDefaultStays) {
    const auto& row = GetParam();
    auto* e = Build(row.fields);
    ASSERT_TRUE(e) << log.All();
    // Exactly one line, so a bad value may not also be reported as unused or by an outer field.
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    const std::string& line = log.lines[0].text;
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_THAT(line, HasSubstr("Prefab/Inline.prefab.json"));
    EXPECT_THAT(line, HasSubstr("object 'Host/Kid'"));
    // The closing quote is part of the match, so a row for "inner" cannot pass on a line about
    // "inner.gain". The ArrayElement row looks for 'Everything.levels[1]', with the index counted
    // from zero.
    EXPECT_THAT(line, HasSubstr(std::string("field 'Everything.") + row.field + "'"));
    EXPECT_THAT(line, HasSubstr(std::string("expected ") + row.expected));
    EXPECT_THAT(line, HasSubstr("keeping its default"));

    // A fresh component supplies the expected values, so a changed default needs no edit here. For
    // the ArrayElement row, [1, "two"] must leave the default list whole: the good 1 is dropped
    // along with the bad element.
    Everything defaults;
    EXPECT_EQ(e->speed, defaults.speed);
    EXPECT_EQ(e->count, defaults.count);
    EXPECT_EQ(e->loop, defaults.loop);
    EXPECT_EQ(e->title, defaults.title);
    EXPECT_EQ(e->size, defaults.size);
    EXPECT_EQ(e->tint, defaults.tint);
    EXPECT_EQ(e->levels, defaults.levels);
    EXPECT_EQ(e->innerGain, defaults.innerGain);
}

// Each row spoils a single field. The count 3000000000 is whole but above 2147483647, the most a
// 32-bit signed int holds. The float rows use 1e39 and -3.5e38, which a double can hold but which
// lie beyond a float's limit of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Fields, WrongTypeTest,
    ::testing::Values(
        WrongRow{"FloatFromString", R"("speed": "fast")", "speed", "a number"},
        WrongRow{"IntWithFraction", R"("count": 2.5)", "count", "a whole number"},
        WrongRow{"IntOutOfRange", R"("count": 3000000000)", "count", "a whole number"},
        WrongRow{"BoolFromNumber", R"("loop": 1)", "loop", "true or false"},
        WrongRow{"StringFromNumber", R"("title": 5)", "title", "a string"},
        WrongRow{"Vec2TooLong", R"("size": [1, 2, 3])", "size", "[x, y]"},
        WrongRow{"Vec2WithText", R"("size": [1, "2"])", "size", "[x, y]"},
        WrongRow{"ColorShortHex", R"("tint": "#12345")", "tint", "a colour"},
        WrongRow{"ColorNotHex", R"("tint": "#GG0000")", "tint", "a colour"},
        WrongRow{"ColorTwoNumbers", R"("tint": [1, 0])", "tint", "a colour"},
        WrongRow{"ArrayElement", R"("levels": [1, "two"])", "levels[1]", "a whole number"},
        WrongRow{"ArrayFromNumber", R"("levels": 4)", "levels", "an array of a whole number"},
        WrongRow{"NestedNotObject", R"("inner": 0.5)", "inner", "an object"},
        WrongRow{"NestedField", R"("inner": {"gain": "loud"})", "inner.gain", "a number"},
        // Numbers JSON holds but a float cannot: refused, never carried on as infinity.
        WrongRow{"FloatTooLarge", R"("speed": 1e39)", "speed", "a number within float range"},
        WrongRow{"FloatTooNegative", R"("speed": -3.5e38)", "speed", "a number within float range"},
        WrongRow{"Vec2Huge", R"("size": [1e39, 0])", "size", "[x, y]"},
        WrongRow{"ColorHuge", R"("tint": [1, 0, -1e39])", "tint", "a colour"},
        WrongRow{"NestedHuge", R"("inner": {"gain": 1e39})", "inner.gain",
                 "a number within float range"}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST_F(FieldReaderTest, EachWrongFieldOfAFileIsLoggedOncePerPrefab) {
    auto prefab = Resources::Load<Prefab>("Prefab/WrongTypes");
    ASSERT_TRUE(prefab);
    GameObject* go = prefab->Instantiate();
    auto* e = go->FindChild("Inner")->GetComponent<Everything>();
    // Seven bad fields, one line each; the good one is read.
    EXPECT_EQ(log.Count(LogLevel::Error), 7u) << log.All();
    EXPECT_EQ(e->offset, glm::vec3(4, 5, 6));
    // Lines are checked one by one, so none may leave out the file or the object's path.
    for (auto& l : log.lines) {
        EXPECT_THAT(l.text, HasSubstr("Prefab/WrongTypes.prefab.json")) << l.text;
        EXPECT_THAT(l.text, HasSubstr("Wrong/Inner")) << l.text;
    }
    // Copies made from the same prefab (a pool spawning) do not repeat the lines.
    log.Clear();
    prefab->Instantiate();
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(FieldReaderTest, UnusedFieldsAndKeysAreWarnedAbout) {
    auto prefab = Resources::Load<Prefab>("Prefab/Typo");
    ASSERT_TRUE(prefab);
    EXPECT_THAT(log.All(), HasSubstr("unknown key 'compnents'"));
    // Cleared between loading and copying, so what follows can come only from Instantiate.
    log.Clear();
    prefab->Instantiate();
    EXPECT_THAT(log.Containing("Everything.sped"), ElementsAre(HasSubstr("is not used")));
    EXPECT_THAT(log.Containing("Everything.inner.gian"), ElementsAre(HasSubstr("is not used")));
    // The exact counts show that a misspelt field is a warning, never an error, and that each of
    // the two is reported once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u) << log.All();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << log.All();
}

TEST_F(FieldReaderTest, AssetReferencesLoadThroughResources) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Assets"));
    auto* user = go->GetComponent<AssetUser>();
    ASSERT_TRUE(user->note);
    EXPECT_THAT(user->note->text, ::testing::StartsWith("star"));
    // Equal handles mean the component shares the note that Resources gives out, and not a second
    // copy of it.
    EXPECT_EQ(user->note, Resources::Load<Note>("Notes/Star"));
    ASSERT_EQ(user->notes.size(), 2u);
    EXPECT_EQ(user->notes[0], user->note);
    // A missing asset leaves an empty slot, so later elements would keep the index they have in
    // the file.
    EXPECT_EQ(user->notes[1], nullptr);
    auto missing = log.Containing("AssetUser.notes");
    ASSERT_EQ(missing.size(), 1u) << log.All();
    EXPECT_THAT(missing[0], HasSubstr("Notes/Absent"));
    EXPECT_THAT(missing[0], HasSubstr("Prefab/Assets.prefab.json"));
}

TEST_F(FieldReaderTest, WrongReferenceShapesAreTypeErrors) {
    // Three fields, each with a value that is no child path: a number, a list whose second element
    // is a number, and an asset object.
    auto prefab = Prefab::Parse(
        R"({"name": "R", "components": [{"type": "Linker", "object": 3, "list": ["", 4], "recorder": {"asset": "x"}}]})",
        "Prefab/Refs.prefab.json");
    ASSERT_TRUE(prefab);
    GameObject* go = prefab->Instantiate();
    auto* links = go->GetComponent<Linker>();
    EXPECT_FALSE(links->object);
    EXPECT_FALSE(links->recorder);
    // One bad element empties the whole list, unlike a missing asset, which only empties its own
    // slot.
    EXPECT_TRUE(links->list.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 3u) << log.All();
    EXPECT_THAT(log.Containing("Linker.list[1]"), ElementsAre(HasSubstr("expected a child path")));
}

}  // namespace
