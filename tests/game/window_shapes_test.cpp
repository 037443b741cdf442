// Window shapes: the backdrops of the menu and the level reach every edge,
// whatever the shape, after a resize as from the first frame.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace game_run;

// ============================================================================
// Window shapes: the backdrops reach every edge, whatever the shape, after a
// resize as from the first frame.
// ============================================================================

// Pixels along the four edges of `file` that show the camera's bare
// background colour, magenta in these runs.
int BareEdgePixels(const fs::path& file, int w, int h) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        ADD_FAILURE() << "cannot read " << file;
        return -1;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(s->w, w);
    EXPECT_EQ(s->h, h);
    int bare = 0;
    auto at = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        if (p[0] == 0xff && p[1] == 0x00 && p[2] == 0xff) ++bare;
    };
    for (int x = 0; x < s->w; x += 2) {
        at(x, 0);
        at(x, s->h - 1);
    }
    for (int y = 0; y < s->h; y += 2) {
        at(0, y);
        at(s->w - 1, y);
    }
    SDL_FreeSurface(s);
    return bare;
}

TEST(WindowShapes, BackdropsReachEveryEdgeAfterAResize) {
    // The shipped game with a background colour no backdrop has.
    TempFolder assets;
    fs::copy(kAssets, assets.path(), fs::copy_options::recursive);
    for (const char* file : {"scenes/Menu.json", "scenes/Level.json"}) {
        Json scene = Json::parse(ReadAll(assets.path() / file));
        for (Json& o : scene["objects"])
            if (o["name"] == "Main Camera")
                for (Json& c : o["components"])
                    if (c["type"] == "Camera") c["backgroundColor"] = "#ff00ff";
        std::ofstream(assets.path() / file) << scene.dump(1);
    }
    const std::pair<int, int> shapes[] = {{1280, 500}, {1000, 720}, {800, 1000}, {1280, 720}};
    for (const char* scene : {"0", "1"}) {
        SCOPED_TRACE(std::string("scene ") + scene);
        GameRun run;
        run.assets = assets.path().string();
        run.scene = scene;
        std::string s = "frames 2\n";
        for (auto [w, h] : shapes) {
            std::string name = std::to_string(w) + "x" + std::to_string(h);
            s += "resize " + std::to_string(w) + " " + std::to_string(h) + "\nframes 2\n";
            s += "screenshot " + (run.folder() / (name + ".png")).string() + "\n";
        }
        ASSERT_EQ(run.Play(s), app::kExitOk) << run.errors();
        for (auto [w, h] : shapes) {
            std::string name = std::to_string(w) + "x" + std::to_string(h);
            EXPECT_EQ(BareEdgePixels(run.folder() / (name + ".png"), w, h), 0) << name;
        }
    }
}

}  // namespace
