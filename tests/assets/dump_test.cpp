/*
 * Builds small trees from JSON text and compares the JSON dump of the world, or of a single
 * object, with exact expected values. DumpWorld gives a list with one entry per root and the
 * children nested inside; DumpObject gives one such entry. Positions and rotations go in as local
 * values and come out as world values, so the expected numbers combine parent and child.
 */
#include "engine/assets/dump.h"

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "tests/assets/test_components.h"

namespace {

using eng::Json;

TEST(Dump, ListsLiveTreesWithWorldPlacementAndEveryField) {
    // InstantiateJson is given no world, yet its trees turn up in this one's dump, so the world
    // must exist before the first tree is built.
    eng::World world;
    eng::Object* root = eng::InstantiateJson(Json::parse(R"({
        "name": "Root", "tag": "Player", "transform": {"position": [1, 0.1, 0]},
        "components": [{"type": "Probe", "Count": 3, "Target": "Child"}],
        "children": [
            {"name": "Child", "active": false, "transform": {"position": [2, 0, 0]}},
            {"name": "Panel", "rect": {"anchoredPosition": [5, 6], "size": [40, 20]},
             "components": [{"type": "Partner", "enabled": false}]},
            {"name": "Doomed"}
        ]})"));
    // No frame runs between this call and the dump, so a destroyed object must drop out of the
    // listing at once.
    eng::Destroy(root->Find("Doomed"));
    world.CreateObject("Second");

    const Json dump = eng::DumpWorld(world);
    ASSERT_EQ(dump.size(), 2u);
    const Json& r = dump[0];
    EXPECT_EQ(r["name"], "Root");
    EXPECT_EQ(r["tag"], "Player");
    EXPECT_EQ(r["active"], true);
    EXPECT_EQ(r["position"], Json::array({1, 0.1, 0}));  // no float noise
    EXPECT_EQ(r["rotation"], 0);
    EXPECT_FALSE(r.contains("anchoredPosition"));
    EXPECT_FALSE(r.contains("size"));
    const Json& probe = r["components"][0];
    EXPECT_EQ(probe["type"], "Probe");
    EXPECT_EQ(probe["enabled"], true);
    EXPECT_EQ(probe["Count"], 3);
    EXPECT_EQ(probe["Label"], "default");
    // The tree says just "Child"; the dump writes a link as the full path from the root's name.
    EXPECT_EQ(probe["Target"], "Root/Child");
    EXPECT_EQ(probe["Buddy"], nullptr);

    ASSERT_EQ(r["children"].size(), 2u);  // the destroyed child is gone
    const Json& child = r["children"][0];
    EXPECT_EQ(child["active"], false);
    // The root is neither turned nor scaled, so the world position is the plain sum: 1 + 2 = 3 in
    // x, with 0.1 carried over in y.
    EXPECT_EQ(child["position"], Json::array({3, 0.1, 0}));
    const Json& panel = r["children"][1];
    EXPECT_EQ(panel["anchoredPosition"], Json::array({5, 6, 0}));
    EXPECT_EQ(panel["size"], Json::array({40, 20}));
    EXPECT_EQ(panel["components"][0]["enabled"], false);
    EXPECT_EQ(dump[1]["name"], "Second");
}

// Rotation is the world turn about z, in degrees: the parents' turns added.
TEST(Dump, RotationIsTheWorldTurnInDegrees) {
    eng::World world;
    eng::InstantiateJson(Json::parse(R"({
        "name": "Arm", "transform": {"rotation": 30},
        "children": [{"name": "Hand", "transform": {"rotation": 15.5}}]})"));
    const Json dump = eng::DumpWorld(world);
    EXPECT_EQ(dump[0]["rotation"], 30);
    EXPECT_EQ(dump[0]["children"][0]["rotation"], 45.5);
}

TEST(Dump, NumbersAreTheShortestFloatText) {
    // Whole numbers past float precision keep every digit while plain notation
    // is the shorter text; otherwise the fewest digits that read back.
    eng::World world;
    // 240823472 is a multiple of 16, the float spacing at that size, so it is stored exactly.
    // Eight digits would read back too, but need an exponent and so a longer text.
    eng::Object* a = eng::InstantiateJson(Json::parse(
        R"({"name": "A", "transform": {"position": [240823472, 1.2345679e20, -0.3]}})"));
    eng::Object* b = eng::InstantiateJson(
        Json::parse(R"({"name": "B", "transform": {"position": [16777216, 3e9, 1e-7]}})"));
    EXPECT_EQ(eng::DumpObject(*a)["position"], Json::array({240823472, 1.2345679e20, -0.3}));
    EXPECT_EQ(eng::DumpObject(*b)["position"], Json::array({16777216, 3e9, 1e-7}));
}

}  // namespace
