/*
 * Builds object trees from JSON and checks the resulting objects, their fields, the links between
 * them and the warnings for bad data. Most tests use InstantiateJson, which builds a whole tree in
 * one call; the last drives TreeBuilder by hand, with several Add calls and one Finish. The order
 * being tested is that objects and fields are in place first, links are resolved next, and Awake
 * runs after both. The fixture clears the log before each test, so an empty log afterwards means
 * the tree was read without complaint.
 */
#include "engine/assets/tree_builder.h"

#include <gtest/gtest.h>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "tests/assets/test_components.h"

namespace {

using eng::Json;

class TreeTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::Log::Clear(); }
    eng::World world;
};

// Compares with a tolerance because positions are floats that have been through the transform
// code.
void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TreeTest, BuildsObjectsPlacementsAndComponents) {
    const Json tree = Json::parse(R"({
        "name": "Slingshot", "tag": "Player",
        "transform": {"position": [1, 2, 3], "rotation": 90, "scale": [2, 2]},
        "components": [{"type": "Probe", "Count": 3, "Speed": 0.25, "Label": "x",
                        "Offset": [1, 2], "Steps": [4, 5], "Ball": "GamePlay/redBird"}],
        "children": [
            {"name": "Hidden", "active": false},
            {"name": "Panel",
             "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
                      "anchoredPosition": [5, 6, 7], "size": [-10, -20], "rotation": 15,
                      "scale": [0.5, 0.5, 1]},
             "components": [{"type": "Partner", "enabled": false, "Value": 9}]}
        ]})");
    eng::Object* root = eng::InstantiateJson(tree);
    ASSERT_NE(root, nullptr);
    // The front line is only asked for when the check fails, which means there is one; on success
    // the empty log is not touched.
    EXPECT_TRUE(eng::Log::Lines().empty()) << eng::Log::Lines().front();

    EXPECT_EQ(root->name(), "Slingshot");
    EXPECT_EQ(root->tag(), "Player");
    auto& t = root->transform();
    ExpectNear(t.localPosition(), {1, 2, 3});
    EXPECT_FLOAT_EQ(t.localRotation(), 90);
    EXPECT_EQ(t.localScale(), (eng::Vec3{2, 2, 1}));  // a 2D scale keeps z at 1

    auto* probe = root->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Count, 3);
    EXPECT_FLOAT_EQ(probe->Speed, 0.25f);
    EXPECT_EQ(probe->Label, "x");
    // Two numbers are enough for a three-part vector; z stays 0.
    EXPECT_EQ(probe->Offset, (eng::Vec3{1, 2, 0}));
    EXPECT_EQ(probe->Steps, (std::vector<int>{4, 5}));
    EXPECT_EQ(probe->Ball.path, "GamePlay/redBird");

    ASSERT_EQ(t.childCount(), 2);
    // Hidden gives no tag and so gets "Untagged". It is still counted and reachable as a child
    // although it is switched off.
    eng::Object& hidden = t.GetChild(0)->gameObject();
    EXPECT_EQ(hidden.tag(), "Untagged");
    EXPECT_FALSE(hidden.activeSelf());

    eng::Object* panel = root->Find("Panel");
    ASSERT_NE(panel, nullptr);
    auto& r = panel->transform();
    // Using the key "rect" in place of "transform" is what makes this a rect placement with
    // anchors and a pivot.
    EXPECT_TRUE(r.isRect());
    EXPECT_EQ(r.anchorMin(), (eng::Vec2{0, 0}));
    EXPECT_EQ(r.anchorMax(), (eng::Vec2{1, 1}));
    EXPECT_EQ(r.pivot(), (eng::Vec2{0, 1}));
    EXPECT_EQ(r.anchoredPosition3D(), (eng::Vec3{5, 6, 7}));
    // A negative size is kept as given: with anchors at 0 and 1 it is a difference from the
    // parent's size and not a size of its own.
    EXPECT_EQ(r.sizeDelta(), (eng::Vec2{-10, -20}));
    EXPECT_FLOAT_EQ(r.localRotation(), 15);
    auto* partner = panel->GetComponent<Partner>();
    ASSERT_NE(partner, nullptr);
    // "enabled" is a key that each component accepts beside its own fields; Partner does not
    // register it.
    EXPECT_FALSE(partner->enabled());
    EXPECT_EQ(partner->Value, 9);
}

TEST_F(TreeTest, LinksResolveWhateverTheirOrderInTheFile) {
    // The root links forward to a deep child; a child links back to the root
    // and to a sibling that comes after it.
    const Json tree = Json::parse(R"({
        "name": "Root",
        "components": [{"type": "Probe", "Target": "Arm/Hand", "Buddy": "Late"}],
        "children": [
            {"name": "Early", "components": [{"type": "Probe", "Target": ".", "Buddy": "Late"}]},
            {"name": "Arm", "children": [{"name": "Hand"}]},
            {"name": "Late", "active": false, "components": [{"type": "Partner"}]}
        ]})");
    // Paths start at the root of the tree and not at the object that holds the link: "." in Early
    // means Root, and "Late" is found from there although Early has no such child.
    eng::Object* root = eng::InstantiateJson(tree);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(eng::Log::Lines().empty()) << eng::Log::Lines().front();

    auto* p = root->GetComponent<Probe>();
    EXPECT_EQ(p->Target.get(), root->Find("Arm/Hand"));
    // The path names an object, and the handle's type picks the component on it. Late is switched
    // off, which does not stop the link.
    EXPECT_EQ(p->Buddy.get(), root->Find("Late")->GetComponent<Partner>());
    auto* early = root->Find("Early")->GetComponent<Probe>();
    EXPECT_EQ(early->Target.get(), root);
    EXPECT_EQ(early->Buddy.get(), p->Buddy.get());
}

// Child comes after Root's components in the data, so Root can only see both links in Awake if
// waking waits until the whole tree is built.
TEST_F(TreeTest, AwakeSeesFieldsAndLinks) {
    const Json tree = Json::parse(R"({
        "name": "Root",
        "components": [{"type": "Probe", "Count": 42, "Target": "Child", "Buddy": "Child"}],
        "children": [{"name": "Child", "components": [{"type": "Partner"}]}]})");
    eng::Object* root = eng::InstantiateJson(tree);
    ASSERT_NE(root, nullptr);
    auto* p = root->GetComponent<Probe>();
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(p->countAtAwake, 42);
    EXPECT_TRUE(p->targetAtAwake);
    EXPECT_TRUE(p->buddyAtAwake);
}

// The data is read when the tree is built, but Awake waits for the object to be switched on.
// SetActive runs it before returning, so the count is checked with no frame in between.
TEST_F(TreeTest, InactiveObjectWakesWhenFirstSwitchedOn) {
    const Json tree = Json::parse(R"({
        "name": "Root", "active": false,
        "components": [{"type": "Probe", "Count": 5}]})");
    eng::Object* root = eng::InstantiateJson(tree);
    auto* p = root->GetComponent<Probe>();
    EXPECT_EQ(p->awakes, 0);
    root->SetActive(true);
    EXPECT_EQ(p->awakes, 1);
    EXPECT_EQ(p->countAtAwake, 5);
}

// Each bad piece of data gives one warning naming the file, the object and
// the field; the rest of the tree is still built.
TEST_F(TreeTest, BadDataIsReportedAndLoadingGoesOn) {
    // One bad child object and the part of the warning that should point at the fault.
    struct Case {
        const char* what;
        const char* child;    // the object "Root/Bad"
        const char* message;  // expected in the warning, after the object path
    };
    // Covers bad components, bad fields, bad links and bad keys on the object itself. Two cases
    // are about spelling, "Cuont" and "childern": a key that is not known must be reported and not
    // skipped in silence, or a typing slip would go unnoticed.
    const Case cases[] = {
        {"unknown component type", R"({"components": [{"type": "NoSuchThing"}]})",
         "unknown component type 'NoSuchThing'"},
        {"component without type", R"({"components": [{"Count": 1}]})",
         "components item 0: field 'type'"},
        {"unknown field", R"({"components": [{"type": "Probe", "Cuont": 1}]})",
         "component Probe: unknown field 'Cuont'"},
        {"wrong field type", R"({"components": [{"type": "Probe", "Count": "many"}]})",
         "component Probe: field 'Count': expected a whole number"},
        {"bad list item", R"({"components": [{"type": "Probe", "Steps": [1, "x"]}]})",
         "component Probe: field 'Steps': item 1"},
        {"link to no object", R"({"components": [{"type": "Probe", "Target": "Nowhere"}]})",
         "component Probe: field 'Target': no object at path 'Nowhere'"},
        {"link to object without the component",
         R"({"components": [{"type": "Probe", "Buddy": "Good"}]})",
         "component Probe: field 'Buddy': object 'Good' has no Partner"},
        {"bad enabled flag", R"({"components": [{"type": "Probe", "enabled": 1}]})",
         "component Probe: field 'enabled'"},
        {"bad position", R"({"transform": {"position": [1, "y"]}})", "field 'transform.position'"},
        {"rect key in a transform", R"({"transform": {"size": [1, 2]}})",
         "unknown field 'transform.size'"},
        {"misspelt object key", R"({"childern": []})", "unknown field 'childern'"},
        {"bad active flag", R"({"active": "no"})", "field 'active'"},
        {"children not a list", R"({"children": {"name": "x"}})", "field 'children'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Log::Clear();
        // The name is added here so that each case can stay short while its warning still carries
        // the path Root/Bad.
        Json bad = Json::parse(c.child);
        bad["name"] = "Bad";
        // Good comes after Bad in the list, so it only exists if building went on past the bad
        // data. It also serves as the object without a Partner in one of the link cases.
        Json tree = {
            {"name", "Root"},
            {"children",
             {bad, {{"name", "Good"}, {"components", {{{"type", "Probe"}, {"Count", 11}}}}}}}};
        eng::Object* root = eng::InstantiateJson(tree, nullptr, true, "tests/bad.json");
        ASSERT_NE(root, nullptr);
        // Exactly one: a fault must not set off further warnings about the same data.
        ASSERT_EQ(eng::Log::Lines().size(), 1u);
        // rfind with a start of 0 can only match at the beginning, so this tests that the line
        // starts with the file and the object path.
        EXPECT_EQ(eng::Log::Lines()[0].rfind("ASSETS: tests/bad.json: object 'Root/Bad': ", 0), 0u)
            << eng::Log::Lines()[0];
        EXPECT_TRUE(eng::Log::Contains(c.message)) << eng::Log::Lines()[0];
        // The rest of the tree is there, with its data.
        ASSERT_NE(root->Find("Bad"), nullptr);
        EXPECT_EQ(root->Find("Good")->GetComponent<Probe>()->Count, 11);
        // The world is shared by all the cases, so each tree is removed before the next is built.
        eng::Destroy(root);
    }
}

// 2.5 is not whole, [1] is too short for a vector and 3 is not text, which makes three warnings.
// The whole number 4 is accepted for the float field Speed.
TEST_F(TreeTest, FieldWithBadValueKeepsItsDefault) {
    eng::Object* root = eng::InstantiateJson(Json::parse(R"({"name": "R",
        "components": [{"type": "Probe", "Count": 2.5, "Offset": [1], "Label": 3, "Speed": 4}]})"));
    auto* p = root->GetComponent<Probe>();
    EXPECT_EQ(p->Count, 7);
    EXPECT_EQ(p->Offset, (eng::Vec3{}));
    EXPECT_EQ(p->Label, "default");
    EXPECT_FLOAT_EQ(p->Speed, 4);  // the good field next to them is set
    EXPECT_EQ(eng::Log::Lines().size(), 3u);
}

// A list, a string and null are all valid JSON, so they pass parsing and have to be refused by the
// tree reading itself.
TEST_F(TreeTest, RootThatIsNotAnObjectGivesNothing) {
    for (const char* text : {"[1, 2]", "\"Root\"", "null"}) {
        SCOPED_TRACE(text);
        eng::Log::Clear();
        EXPECT_EQ(eng::InstantiateJson(Json::parse(text), nullptr, true, "x/y.json"), nullptr);
        EXPECT_TRUE(eng::Log::Contains("ASSETS: x/y.json: expected an object tree"));
    }
    // Checks the world as well as the return value, since a root could be created before the
    // refusal.
    EXPECT_TRUE(world.Roots().empty());
}

TEST_F(TreeTest, SceneLinksStartWithARootName) {
    // In this mode the first part of a link path is the name of a root, so "Canvas/Panel" means
    // Panel below the root Canvas.
    eng::TreeBuilder b(world, "scene.json", eng::TreeBuilder::Links::FromSceneRoots);
    // Game links to Canvas, which is not added until the next call, so Add has to leave the links
    // open. A null parent makes the object a root.
    b.Add(Json::parse(R"({"name": "Game",
        "components": [{"type": "Probe", "Target": "Canvas/Panel", "Buddy": "Canvas"}]})"),
          nullptr);
    b.Add(Json::parse(R"({"name": "Canvas", "components": [{"type": "Partner"}],
        "children": [{"name": "Panel"}]})"),
          nullptr);
    // Must come after the last Add: the links into Canvas can only be resolved, and Game woken
    // with them set, once both trees are there.
    b.Finish();
    EXPECT_TRUE(eng::Log::Lines().empty()) << eng::Log::Lines().front();
    auto roots = world.Roots();
    ASSERT_EQ(roots.size(), 2u);
    auto* p = roots[0]->GetComponent<Probe>();
    EXPECT_EQ(p->Target.get(), roots[1]->Find("Panel"));
    EXPECT_EQ(p->Buddy.get(), roots[1]->GetComponent<Partner>());
    EXPECT_TRUE(p->targetAtAwake);  // every root exists before any wakes
}

}  // namespace
