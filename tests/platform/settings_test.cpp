/*
 * Checks how settings are built from a shipped JSON file with an optional override file laid over
 * it. Most tests write one or both files into a temporary folder, load them, then read the result
 * back through static getters. Settings and the log are shared by the whole process, so the log is
 * cleared before a load whose messages matter. The last test loads the real settings file from the
 * source tree instead.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Messages left by an earlier test would otherwise satisfy or break the log checks in this
        // one.
        eng::Log::Clear();
        Write("shipped.json", R"({
            "storeUrl": "https://store.example.com/app",
            "privacyUrl": "https://example.com/privacy",
            "version": 1.0,
            "adUnits": {"banner": "b-1", "interstitial": "i-1", "rewarded": "r-1"},
            "moreApps": [{"name": "Other", "url": "https://store.example.com/other"}]
        })");
    }
    // Replaces any file of that name. The stream is a temporary, so it is flushed and closed when
    // the statement ends, and a following Load reads the full text.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    void Load(const std::string& overrideName = "override.json") {
        eng::Settings::Load(dir / "shipped.json", dir / overrideName);
    }
    TempFolder dir;
};

TEST_F(SettingsTest, ShippedValuesWithoutOverride) {
    Load();
    EXPECT_EQ(eng::Settings::storeUrl(), "https://store.example.com/app");
    EXPECT_EQ(eng::Settings::adUnit("rewarded"), "r-1");
    EXPECT_DOUBLE_EQ(eng::Settings::version(), 1.0);
    ASSERT_EQ(eng::Settings::moreApps().size(), 1u);
    // Keys the shipped file lacks come from the built-in defaults.
    EXPECT_EQ(eng::Settings::facebookUrl(), "");
    EXPECT_FALSE(eng::Log::Contains("SETTINGS"));  // a missing override is normal
}

TEST_F(SettingsTest, OverrideMergesKeyByKey) {
    Write("override.json", R"({"version": 2, "adUnits": {"banner": "b-2"}, "extra": true})");
    Load();
    EXPECT_DOUBLE_EQ(eng::Settings::version(), 2.0);
    EXPECT_EQ(eng::Settings::adUnit("banner"), "b-2");
    EXPECT_EQ(eng::Settings::adUnit("interstitial"), "i-1");  // untouched sibling
    EXPECT_EQ(eng::Settings::storeUrl(), "https://store.example.com/app");
    EXPECT_TRUE(eng::Settings::GetBool("extra"));
}

// Rejection is per key: the string version is dropped and the shipped 1.0 stays, while storeUrl
// from the same override still applies.
TEST_F(SettingsTest, OverrideOfWrongKindKeepsTheDefault) {
    Write("override.json", R"({"version": "two", "storeUrl": "https://new.example.com"})");
    Load();
    EXPECT_DOUBLE_EQ(eng::Settings::version(), 1.0);
    EXPECT_EQ(eng::Settings::storeUrl(), "https://new.example.com");
    EXPECT_TRUE(eng::Log::Contains("key 'version'"));
}

TEST_F(SettingsTest, MalformedFileKeepsTheDefaultsAndIsKeptAside) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Nested far deeper than the merge could follow: refused before it is parsed.
    std::string deep;
    for (int i = 0; i < 70000; ++i) deep += "{\"adUnits\":";
    // As many closing braces as opening ones, so the text is well-formed and only its depth can
    // get it refused.
    deep += "1" + std::string(70000, '}');
    const Case cases[] = {
        {"not json", "{\"version\": 3,", "not valid JSON"},
        {"root not object", "[\"version\", 3]", "root is not an object"},
        {"nested 70000 deep", deep, "nested deeper than 64 levels"},
        {"arrays nested 100000 deep", std::string(100000, '['), "nested deeper than 64 levels"},
    };
    // Counts up across the cases because earlier copies stay in the folder: the first case expects
    // .corrupt-1, the fourth .corrupt-4.
    int kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases share the same message text, so each starts with an empty log.
        eng::Log::Clear();
        Write("override.json", c.text);
        Load();
        EXPECT_DOUBLE_EQ(eng::Settings::version(), 1.0);
        EXPECT_EQ(eng::Settings::adUnit("banner"), "b-1");
        const std::string file = (dir / "override.json").string();
        const std::string aside = file + ".corrupt-" + std::to_string(++kept);
        EXPECT_TRUE(eng::Log::Contains(file + ": " + c.message + "; kept as " + aside));
        EXPECT_FALSE(std::filesystem::exists(file)) << "moved out of the way";
        std::ifstream in(aside, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text) << "kept whole";
    }
    // A broken shipped file: the built-in empty values, still every key.
    eng::Log::Clear();
    Write("shipped.json", "nonsense");
    // No test file has this name, so the shipped file is the only one that can be refused here.
    Load("none.json");
    EXPECT_TRUE(eng::Log::Contains("shipped.json"));
    EXPECT_EQ(eng::Settings::storeUrl(), "");
    EXPECT_TRUE(eng::Settings::moreApps().is_array());
}

TEST(ShippedSettings, HaveEveryKeyAndOnlyWebAddresses) {
    eng::Log::Clear();
    eng::Settings::Load(std::filesystem::path(PLONK_SOURCE_DIR) / "assets/settings.json", {});
    EXPECT_FALSE(eng::Log::Contains("SETTINGS")) << "the shipped settings file must load cleanly";
    for (const char* key : {"storeUrl", "privacyUrl", "facebookUrl"}) {
        SCOPED_TRACE(key);
        // Searching backwards from position 0 can match only at the start, so an empty value gives
        // npos and fails.
        EXPECT_EQ(eng::Settings::GetString(key).rfind("https://", 0), 0u);
    }
    for (const char* kind : {"banner", "interstitial", "rewarded"})
        EXPECT_FALSE(eng::Settings::adUnit(kind).empty()) << kind;
}

}  // namespace
