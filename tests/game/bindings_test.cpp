// Every button binding in the shipped scenes and templates names a component
// type and an operation the game has, with an argument exactly when the
// operation takes one: a typo fails here, naming the file and the binding,
// instead of when a player presses the button.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace {

namespace fs = std::filesystem;
using eng::Json;

// One button call found in a data file, and why it does not resolve.
struct Fault {
    std::string button;  // the button's object path inside the file
    // The text as it stands in the file, or empty if it is absent or not a string.
    std::string call;
    std::string why;
};

// Adds at most one fault per call. The name is resolved first, because whether an argument is
// needed is known from the resolved method alone.
void CheckCall(const Json& c, const std::string& button, std::vector<Fault>& faults) {
    // The type is checked before get, which would throw on a number or an object and end the test
    // without naming the button.
    std::string call =
        c.contains("call") && c["call"].is_string() ? c["call"].get<std::string>() : std::string();
    eng::ResolvedCall bound = eng::ResolveCall(call);
    // Returning here also guards the code below, which reads bound.method.
    if (!bound) {
        faults.push_back({button, call, bound.why});
        return;
    }
    // An explicit null counts as no argument, while 0, false and an empty text count as one.
    bool hasArg = c.contains("arg") && !c["arg"].is_null();
    if (bound.method->takesArgument && !hasArg)
        faults.push_back({button, call, "the operation needs an argument"});
    else if (!bound.method->takesArgument && hasArg)
        faults.push_back({button, call, "the operation takes no argument"});
}

// Walks an object tree (a template, or one object of a scene).
void CheckObject(const Json& o, const std::string& parentPath, std::vector<Fault>& faults) {
    // Entries that are not objects are passed over without a fault.
    if (!o.is_object()) return;
    // A nameless object still gets a place in the path, such as "Canvas/?", so a fault below it
    // can be located.
    std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                   : std::string("?");
    // Grows by one name per level: "Canvas" at the top, then "Canvas/Play" for its child.
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    if (o.contains("components") && o["components"].is_array())
        for (const Json& comp : o["components"])
            if (comp.is_object() && comp.value("type", "") == "Button" &&
                comp.contains("onClick") && comp["onClick"].is_array())
                for (const Json& c : comp["onClick"]) CheckCall(c, path, faults);
    // An object's own buttons are checked before its children, so faults come out in the order of
    // the walk, parents first.
    if (o.contains("children") && o["children"].is_array())
        for (const Json& child : o["children"]) CheckObject(child, path, faults);
}

std::vector<Fault> BindingFaults(const Json& doc) {
    std::vector<Fault> faults;
    // A scene holds its root objects in an "objects" array, and each starts a path of its own.
    // Without such an array the whole document is taken as one object tree, as in a template.
    if (doc.contains("objects") && doc["objects"].is_array())
        for (const Json& o : doc["objects"]) CheckObject(o, "", faults);
    else
        CheckObject(doc, "", faults);
    return faults;
}

std::string Describe(const fs::path& file, const std::vector<Fault>& faults) {
    // Stays empty when there are no faults; otherwise each fault adds one line that starts with
    // the file.
    std::string out;
    for (const Fault& f : faults)
        out +=
            file.string() + ": button '" + f.button + "' calls '" + f.call + "': " + f.why + "\n";
    return out;
}

std::vector<fs::path> ShippedDataFiles() {
    // Built from the source folder fixed at compile time, so the test does not depend on the
    // directory it is started from.
    const fs::path assets = fs::path(PLONK_SOURCE_DIR) / "assets";
    std::vector<fs::path> files;
    for (const char* dir : {"scenes", "templates"})
        for (const auto& entry : fs::recursive_directory_iterator(assets / dir))
            if (entry.is_regular_file() && entry.path().extension() == ".json" &&
                entry.path().filename() != "scenes.json")
                files.push_back(entry.path());
    return files;
}

TEST(Bindings, EveryShippedButtonCallsAnOperationTheGameHas) {
    std::vector<fs::path> files = ShippedDataFiles();
    // With no files the loop below would check nothing and pass.
    ASSERT_FALSE(files.empty());
    std::size_t calls = 0;
    for (const fs::path& file : files) {
        auto doc = eng::LoadAssetJson(file);
        // Must be an ASSERT: the pointer is dereferenced on the next line.
        ASSERT_NE(doc, nullptr) << file << ": " << eng::Log::Lines().back();
        std::vector<Fault> faults = BindingFaults(*doc);
        EXPECT_TRUE(faults.empty()) << Describe(file, faults);
        // Calls are counted in the document's text, apart from the walk above. The quotes belong
        // to the search text, so a longer key that merely ends in call is not counted.
        std::string text = doc->dump();
        for (auto at = text.find("\"call\""); at != std::string::npos;
             at = text.find("\"call\"", at + 1))
            ++calls;
    }
    // The walk reached the menu's, the panels' and the play scenes' buttons.
    EXPECT_GT(calls, 20u);
}

TEST(Bindings, ABrokenBindingIsNamedWithItsButtonAndWhatIsWrong) {
    // Six calls on one button: the first five are each wrong in one way and the last is right, so
    // it must add no fault.
    const Json doc = Json::parse(R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Play", "components": [{"type": "Button", "onClick": [
            {"target": "Menu", "call": "MenuHandler.StartLevelScren"},
            {"target": "Menu", "call": "MenuHandlr.ShareGame"},
            {"target": "Menu", "call": "MenuHandler.Level"},
            {"target": "Menu", "call": "MenuHandler.ShareGame", "arg": 3},
            {"target": "Menu", "call": "StartLevelScreen"},
            {"target": "Menu", "call": "MenuHandler.StartLevelScreen"}]}]}]}]})");
    std::vector<Fault> faults = BindingFaults(doc);
    // An ASSERT, because the checks below index entries 0 to 4, which follow the order of the
    // onClick array.
    ASSERT_EQ(faults.size(), 5u) << Describe("inline", faults);
    for (const Fault& f : faults) EXPECT_EQ(f.button, "Canvas/Play");
    EXPECT_EQ(faults[0].why, "MenuHandler has no operation 'StartLevelScren'");
    EXPECT_EQ(faults[1].why, "no component type 'MenuHandlr'");
    EXPECT_EQ(faults[2].why, "the operation needs an argument");
    EXPECT_EQ(faults[3].why, "the operation takes no argument");
    EXPECT_EQ(faults[4].why, "'StartLevelScreen' is not \"Type.Operation\"");
}

}  // namespace
