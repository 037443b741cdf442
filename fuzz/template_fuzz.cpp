// The scene and template loader, on any bytes as a template file and as a
// scene file, built into a world with the game's own components and its
// systems (headless), which then runs a few frames.
//
// Properties beyond not crashing:
// - a file refused or partly read is reported, and every loader message
//   names the file;
// - loading is repeatable: the same bytes give the same tree of names twice.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/scenes.h"
#include "engine/assets/templates.h"
#include "engine/audio/audio_system.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"
#include "engine/ui/ui_system.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Names(const eng::Transform& t, int depth = 0) {
    std::string s = t.gameObject().name() + "(";
    if (depth < 80)
        for (const eng::Transform* c : t.children()) s += Names(*c, depth + 1);
    return s + ")";
}

std::unique_ptr<eng::World> MakeWorld() {
    eng::WorldSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.drawOnDemand = true;
    return eng::MakeWorld(spec);
}

// Builds the bytes as template "Fuzz" and runs three frames; the tree's names.
std::string BuildTemplate() {
    eng::Random::Seed(1);
    auto world = MakeWorld();
    eng::Object* o = eng::Instantiate("Fuzz", nullptr);
    std::string names = o ? Names(o->transform()) : "-";
    for (int i = 0; i < 3; ++i) world->Frame(1.0 / 60);
    return names;
}

// Loader messages name a file (this one, or a template it asked for); the
// only others are about a template reference itself.
void CheckMessagesNameTheFile() {
    for (const auto& line : eng::Log::Lines())
        if (line.find("ASSETS") != std::string::npos)
            FUZZ_CHECK(line.find(".json") != std::string::npos ||
                       line.find("is not a resource path") != std::string::npos ||
                       line.find("empty template reference") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& root = fuzz::Scratch();
    std::filesystem::create_directories(root / "templates");
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "data");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::Spit(root / "templates" / "Fuzz.json", bytes);
    fuzz::Spit(root / "scenes" / "Fuzz.json", bytes);
    eng::SetAssetRoot(root);  // sounds are made in code; nothing is drawn
    eng::DataFolder::SetPath(root / "data");
    eng::Prefs::Close();

    eng::Log::Clear();
    const std::string first = BuildTemplate();
    CheckMessagesNameTheFile();
    eng::SetAssetRoot(root);  // forgets the cached parse
    eng::Log::Clear();
    const std::string second = BuildTemplate();
    FUZZ_CHECK(first == second);

    eng::Log::Clear();
    {
        auto world = MakeWorld();
        eng::BuildScene(*world, "Fuzz");
        for (int i = 0; i < 3; ++i) world->Frame(1.0 / 60);
    }
    CheckMessagesNameTheFile();
    eng::Prefs::Close();
    return 0;
}
