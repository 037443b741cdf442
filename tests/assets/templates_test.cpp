/*
 * Instantiates templates by resource path, or trees held in memory, and checks placement,
 * independence of copies, refusal of bad input and caching. A path is turned into a file under the
 * templates folder of the asset root, its JSON is parsed once and kept, and each use builds new
 * objects from that data. Failures come back as nullptr with a log line naming the source, so most
 * failure tests clear the log and then search it. Tests that write their own files switch the
 * asset root to a temporary folder, and TearDown resets it.
 */
#include "engine/assets/templates.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/assets/test_components.h"
#include "tests/support/temp_folder.h"

namespace {

// Compares with a small tolerance, since placements go through float multiplications and divisions
// by the parent's scale.
void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Gives each test a parent that is both moved and scaled, so that local and world values differ
// and a mix-up of the two shows in the numbers.
class TemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::SetAssetRoot(PLONK_TEST_DATA);
        eng::Log::Clear();
        parent = &world.CreateObject("Parent");
        parent->transform().SetPosition({10, 0, 0});
        parent->transform().SetLocalScale({2, 2, 1});
    }
    void TearDown() override { eng::SetAssetRoot({}); }
    eng::World world;
    eng::Object* parent = nullptr;
};

TEST_F(TemplateTest, ResourcePathNamesAFileUnderTemplates) {
    EXPECT_EQ(eng::TemplateFile("MainMenu/StartLevelScreen"),
              std::filesystem::path(PLONK_TEST_DATA) / "templates/MainMenu/StartLevelScreen.json");
    // An empty path, an absolute one, one that climbs out at its start and one that climbs out
    // halfway: "Test/../../x" comes down to "../x". Each gives an empty file path, and Instantiate
    // then gives nullptr.
    for (const char* bad : {"", "/etc/passwd", "../scenes/Menu", "Test/../../x"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(eng::TemplateFile(bad).empty());
        EXPECT_EQ(eng::Instantiate(bad), nullptr);
    }
}

// The template's own position (4, 2, 0) is taken as a world position. In the parent's frame that
// is (4 - 10) / 2 = -3 in x and 2 / 2 = 1 in y, and the scale is halved to cancel the parent's 2.
TEST_F(TemplateTest, KeepingWorldPlacementConvertsIntoTheParentsFrame) {
    eng::Object* o = eng::Instantiate("Test/Panel", &parent->transform(), true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->transform().parent(), &parent->transform());
    ExpectNear(o->transform().position(), {4, 2, 0});
    ExpectNear(o->transform().localPosition(), {-3, 1, 0});
    ExpectNear(o->transform().localScale(), {0.5f, 0.5f, 1});
}

// Here (4, 2, 0) stays the local position, so the world position is 10 + 2 * 4 = 18 in x and 2 * 2
// = 4 in y. Close lies one local unit further along x, which the parent's scale turns into two:
// 20.
TEST_F(TemplateTest, LocalPlacementIsKeptWhenWorldPlacementIsNot) {
    eng::Object* o = eng::Instantiate("Test/Panel", &parent->transform(), false);
    ASSERT_NE(o, nullptr);
    ExpectNear(o->transform().localPosition(), {4, 2, 0});
    ExpectNear(o->transform().position(), {18, 4, 0});
    // Children keep their local placement in both cases.
    ExpectNear(o->Find("Content/Close")->transform().position(), {20, 4, 0});
}

TEST_F(TemplateTest, EachUseGivesAnIndependentTree) {
    eng::Object* a = eng::Instantiate(eng::TemplateRef{"Test/Panel"});
    eng::Object* b = eng::Instantiate(eng::TemplateRef{"Test/Panel"});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    // Each copy links into its own tree.
    EXPECT_EQ(pa->Target.get(), a->Find("Content/Close"));
    EXPECT_EQ(pb->Target.get(), b->Find("Content/Close"));
    EXPECT_EQ(pa->awakes, 1);
    EXPECT_EQ(pb->awakes, 1);

    // Changes one copy in three ways, a field, a name and a destroyed child, and then checks that
    // the other copy kept all three.
    pa->Count = 99;
    a->Find("Content")->SetName("Changed");
    // Find goes by current names, so the path has to use the new name given on the line above.
    eng::Destroy(a->Find("Changed/Close"));
    EXPECT_EQ(pb->Count, 3);
    EXPECT_NE(b->Find("Content/Close"), nullptr);
    EXPECT_TRUE(pb->Target);
    EXPECT_FALSE(pa->Target);  // the link tests empty once its target is gone

    eng::Object* c = eng::Instantiate("Test/Panel");
    EXPECT_EQ(c->GetComponent<Probe>()->Count, 3);  // the cached data is untouched
}

TEST_F(TemplateTest, MissingOrMalformedTemplateGivesNullptrAndNamesTheFile) {
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"Test/Missing", "Test/Missing.json: missing"},
        {"Test/Broken", "Test/Broken.json: not valid JSON"},
        {"Test/List", "Test/List.json: expected an object tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        eng::Log::Clear();
        EXPECT_EQ(eng::Instantiate(c.path, &parent->transform()), nullptr);
        EXPECT_TRUE(eng::Log::Contains(c.message)) << eng::Log::Lines().at(0);
    }
    // A refused template must not leave a half-built object hanging on the parent.
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_EQ(eng::Instantiate(eng::TemplateRef{}), nullptr);
}

// Hostile numbers and nesting are refused where the file is read, with the
// file named; the caller goes on without the object (a level or a panel).
TEST_F(TemplateTest, NumberOutOfRangeOrDeepNestingIsRefusedWithTheFileNamed) {
    TempFolder root;
    std::filesystem::create_directories(root / "templates");
    // 1e400 is beyond the largest double, about 1.8e308, so the number cannot even be held while
    // parsing. The stream is a temporary and closes at the end of the statement, so the file is
    // complete before it is read.
    std::ofstream(root / "templates/Huge.json")
        << R"({"name": "Huge", "transform": {"position": [1e400, 0, 0]}})";
    std::string deep;
    // Each round opens an object and a list, so the text nests 40001 brackets deep with the
    // innermost object counted.
    for (int i = 0; i < 20000; ++i) deep += R"({"name": "N", "children": [)";
    deep += "{}";
    for (int i = 0; i < 20000; ++i) deep += "]}";
    std::ofstream(root / "templates/Deep.json") << deep;
    eng::SetAssetRoot(root.path());
    const std::pair<const char*, const char*> cases[] = {
        {"Huge", "Huge.json: cannot be read"},
        {"Deep", "Deep.json: nested deeper than"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        eng::Log::Clear();
        EXPECT_EQ(eng::Instantiate(path, &parent->transform()), nullptr);
        EXPECT_TRUE(eng::Log::Contains(message)) << eng::Log::Lines().at(0);
    }
    EXPECT_EQ(parent->transform().childCount(), 0);
}

// Numbers too large for the field they fill are reported, never wrapped or
// made infinite; the field keeps its default.
TEST_F(TemplateTest, FieldNumbersOutOfTheirRangeAreReported) {
    // These numbers do fit a double and so get through parsing; they fail at the field. 4.4e51 and
    // 1e300 exceed a float's limit of about 3.4e38, and 99999999999 exceeds a 32-bit int, where it
    // would wrap to 1215752191.
    const eng::Json tree = eng::Json::parse(
        R"({"name": "P", "transform": {"position": [4.4e51, 0, 0], "rotation": 1e300},
            "components": [{"type": "Probe", "Count": 99999999999}]})");
    // The last argument is the name used in log lines, where a file's name would otherwise stand.
    eng::Object* o = eng::InstantiateJson(tree, nullptr, false, "<numbers>");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->transform().localPosition().x, 0);
    EXPECT_EQ(o->transform().rotation(), 0);
    EXPECT_EQ(o->GetComponent<Probe>()->Count, 7);
    EXPECT_TRUE(eng::Log::Contains("field 'transform.position': number out of range"));
    EXPECT_TRUE(eng::Log::Contains("field 'transform.rotation': number out of range"));
    EXPECT_TRUE(eng::Log::Contains("field 'Count': whole number out of range"));
}

// Trees handed over in memory get the same limit on how deep objects nest.
TEST_F(TemplateTest, ObjectsNestAtMostSixtyFourDeep) {
    // Starts with the leaf and wraps it depth - 1 times, so the leaf counts as a level: chain(64)
    // is 63 parents above one leaf, the deepest tree accepted.
    auto chain = [](int depth) {
        eng::Json tree = {{"name", "Leaf"}};
        for (int i = 1; i < depth; ++i) tree = {{"name", "N"}, {"children", {tree}}};
        return tree;
    };
    EXPECT_NE(eng::InstantiateJson(chain(64), nullptr, false, "<sixty-four>"), nullptr);
    eng::Log::Clear();
    EXPECT_EQ(eng::InstantiateJson(chain(65), nullptr, false, "<sixty-five>"), nullptr);
    EXPECT_TRUE(eng::Log::Contains("<sixty-five>: children nested deeper than 64 levels"));
}

TEST_F(TemplateTest, FileIsParsedOnceUntilTheRootChanges) {
    auto root = std::filesystem::temp_directory_path() / "plonk-assets-cache-test";
    std::filesystem::create_directories(root / "templates");
    std::ofstream(root / "templates/T.json") << R"({"name": "First"})";
    eng::SetAssetRoot(root);
    EXPECT_EQ(eng::Instantiate("T")->name(), "First");
    std::ofstream(root / "templates/T.json") << R"({"name": "Second"})";
    // The file now says Second, but the parsed data from the first use is still what counts.
    EXPECT_EQ(eng::Instantiate("T")->name(), "First");
    // The path is the same as before, so it is the call itself that empties the cache, not a
    // change of folder.
    eng::SetAssetRoot(root);  // forgets the cache
    EXPECT_EQ(eng::Instantiate("T")->name(), "Second");
    std::filesystem::remove_all(root);
}

}  // namespace
