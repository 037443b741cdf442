// The Sandbox scene, run headless through the whole game with scripted input.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Fixture for full runs of the game. GoogleTest builds a new fixture object for each test, so
// tests share neither the scratch folder nor the error text. Tests call Run, which returns the
// exit status, then look at files the run left in dir_.
class SandboxRun : public testing::Test {
  protected:
    // The echo switch belongs to the whole process, so TearDown turns it back on for later tests;
    // it runs even when an ASSERT ends the test body early.
    void SetUp() override { eng::Log::SetEcho(false); }
    void TearDown() override { eng::Log::SetEcho(true); }

    // A headless run of the shipped Sandbox scene from fresh save data;
    // `script` is a file in the test data ("" for none).
    int Run(const std::string& script, app::Options o = {}) {
        // Wiping the data here, not in SetUp, lets one test call Run twice with an equal start.
        // Dumps and screenshots go in dir_ itself, beside "data", and so survive the wipe.
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        o.headless = true;
        o.scene = "Sandbox";
        o.dataDir = (dir_ / "data").string();
        if (!script.empty()) o.script = std::string(PLONK_TEST_DATA) + "/" + script;
        // Drops the text of an earlier run, so a failure message shows the latest run alone.
        err_.str("");
        app::RunEnvironment env;
        env.assetDir = std::string(PLONK_SOURCE_DIR) + "/assets";
        env.err = &err_;
        return app::Run(o, env);
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempFolder scratch_;
    // Initialised from scratch_, so it must stay declared after it.
    fs::path dir_ = scratch_.path();
    std::ostringstream err_;
};

// The scripts carry their own expects; a failed one exits 1 naming its line.
class SandboxScript : public SandboxRun, public testing::WithParamInterface<const char*> {};

TEST_P(SandboxScript, ExpectsHold) {
    EXPECT_EQ(Run(GetParam()), app::kExitOk) << err_.str();
}

INSTANTIATE_TEST_SUITE_P(Clicks, SandboxScript,
                         testing::Values("count_click.txt", "popup_blocks.txt"),
                         [](const auto& param) {
                             // GoogleTest allows no dots in a test name, so the extension is cut:
                             // "count_click.txt" becomes "count_click".
                             std::string n = param.param;
                             return n.substr(0, n.find('.'));
                         });

struct Pixel {
    const char* what;
    int x, y;
    // Expected channels, 0 to 255. The dimmed background's red, for example, is 16 * 168/255 + 47
    // * 87/255, about 26.6, hence 27.
    Uint8 r, g, b;
};

struct ShotCase {
    const char* name;
    const char* script;  // "" : 120 frames untouched
    std::vector<Pixel> pixels;
};

// GoogleTest finds this by argument type, so it must stay in ShotCase's namespace; without it a
// failure would print the struct's raw bytes.
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class SandboxShot : public SandboxRun, public testing::WithParamInterface<ShotCase> {};

TEST_P(SandboxShot, HasTheColoursOfItsParts) {
    const ShotCase& c = GetParam();
    app::Options o;
    // The case without a script gets its length from the frame count; a scripted one leaves frames
    // at its default.
    if (!*c.script) o.frames = 120;
    o.screenshot = (dir_ / "shot.png").string();
    ASSERT_EQ(Run(c.script, o), app::kExitOk) << err_.str();

    SDL_Surface* png = IMG_Load(o.screenshot.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    // RGBA32 puts the bytes in the order R, G, B, A on either endianness, so px[0] to px[2] below
    // are red, green and blue whatever format the PNG loaded as.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(png);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 1280);
    EXPECT_EQ(rgba->h, 720);
    for (const Pixel& p : c.pixels) {
        // Rows are pitch bytes apart, which may be more than width * 4. With a pitch of 5120,
        // pixel (60, 165) starts at 165 * 5120 + 240 = 845040.
        const auto* px = static_cast<const Uint8*>(rgba->pixels) + p.y * rgba->pitch + p.x * 4;
        EXPECT_NEAR(px[0], p.r, 4) << p.what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 4) << p.what << " at " << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 4) << p.what << " at " << p.x << "," << p.y;
    }
    SDL_FreeSurface(rgba);
}

// The camera's background is #2f5d7c; the dim layer is #10203a at 0xa8
// alpha over it. The button faces are gradients: sampled, not computed.
INSTANTIATE_TEST_SUITE_P(
    Table, SandboxShot,
    testing::Values(ShotCase{"Idle",
                             "",
                             {{"background", 4, 4, 0x2f, 0x5d, 0x7c},
                              {"background", 1275, 715, 0x2f, 0x5d, 0x7c},
                              {"Count button", 60, 165, 111, 192, 72},
                              {"Pop-up button", 60, 335, 81, 170, 234},
                              {"first list entry", 1230, 136, 0xfb, 0xe3, 0xb8},
                              {"second list entry", 1230, 192, 0xf4, 0xd2, 0x9c}}},
                    ShotCase{"PopupOpen",
                             "open_popup.txt",
                             {{"dimmed background", 4, 4, 27, 53, 81},
                              {"panel's cream", 640, 270, 0xff, 0xf4, 0xda}}}),
    [](const auto& param) { return std::string(param.param.name); });

// The same script twice from fresh save data gives the same dump to the byte:
// physics, drops, clicks, the dragged list and the pop-up replay exactly.
TEST_F(SandboxRun, BusyRunRepeatsByteForByte) {
    std::string dumps[2];
    // Both passes write the same dump.json, so each must be read into its string before the next
    // run replaces it.
    for (auto& d : dumps) {
        app::Options o;
        o.dump = (dir_ / "dump.json").string();
        ASSERT_EQ(Run("busy_run.txt", o), app::kExitOk) << err_.str();
        d = Read(dir_ / "dump.json");
    }
    EXPECT_EQ(dumps[0], dumps[1]);

    // And the run did what it set out to do.
    auto j = nlohmann::json::parse(dumps[0]);
    // Both stay null if the scene has no object of that name, which the ASSERT below catches
    // before anything is indexed.
    nlohmann::json canvas, balls;
    for (const auto& o : j["scene"]["objects"]) {
        if (o["name"] == "Canvas") canvas = o;
        if (o["name"] == "Balls") balls = o;
    }
    ASSERT_TRUE(canvas.is_object() && balls.is_object());
    const auto& dropper = balls["components"][0];
    EXPECT_EQ(dropper["type"], "Dropper");
    // More drops than the limit means at least one ball had to go; only then does the child count
    // below show that removal works.
    EXPECT_GT(dropper["dropped"].get<int>(), dropper["maxBalls"].get<int>());
    EXPECT_EQ(balls["children"].size(), dropper["maxBalls"].get<std::size_t>())
        << "the oldest balls are removed";
    for (const auto& b : balls["children"]) {
        EXPECT_GT(b["position"][0].get<float>(), -4) << "balls stay between the walls";
        EXPECT_LT(b["position"][0].get<float>(), 4);
        EXPECT_GT(b["position"][1].get<float>(), -4.2) << "balls stay above the floor";
    }
    std::vector<std::string> names;
    for (const auto& c : canvas["children"]) names.push_back(c["name"]);
    EXPECT_EQ(names.back(), "Popup") << "the pop-up is drawn over everything";
    for (const auto& c : canvas["children"]) {
        if (c["name"] == "ListFrame") {
            // The list's content sits two levels down, as first child of the frame's first child;
            // the name check guards that path.
            const auto& content = c["children"][0]["children"][0];
            ASSERT_EQ(content["name"], "Content");
            EXPECT_EQ(content["anchoredPosition"][1], 300) << "dragged up by 300";
        }
    }
}

}  // namespace
