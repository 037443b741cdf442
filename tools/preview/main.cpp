// plonk_preview: builds the world the way the game does (eng::MakeWorld), with no window and
// no sound, shows one template or one scene, runs a few frames and writes
// the last frame as PNG. Prints the ASSETS, UI and RENDER warnings of the run.
//
//   plonk_preview --template "MainMenu/Win Screen" --out win.png [--frames N]
//                 [--canvas] [--call Type.Operation[=ARG]]... [--pref KEY=VALUE]...
//   plonk_preview --scene Level --out level.png [--frames N] [--pref KEY=VALUE]...
//
// Templates under MainMenu/ and GameComplete/ (or any with --canvas) open as
// the game opens a pop-up: under a full-screen rect of a 1280x720 screen
// canvas, at anchored position (0, 0, 0) and scale 1. Other templates are
// placed at the world's origin in front of a camera. --pref stores a
// preference (digits: an integer, "quoted" or other text: a string) in the in-memory store before
// anything is made; --call runs a registered operation on the first live
// component of that type once the template or scene is made.
//
// Exit status: 0 when the picture was written and no ASSETS, UI or RENDER warning was
// logged, 1 when warnings were logged or nothing could be shown, 2 on bad
// arguments.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/scenes.h"
#include "engine/assets/templates.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace {

constexpr int kWidth = eng::Screen::kReferenceWidth, kHeight = eng::Screen::kReferenceHeight;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr std::uint64_t kSeed = 1;

const char* const kUsage =
    "usage: plonk_preview --template PATH --out FILE.png [--frames N] [--canvas]\n"
    "                     [--call Type.Operation[=ARG]]... [--pref KEY=VALUE]...\n"
    "       plonk_preview --scene NAME|INDEX --out FILE.png [--frames N] [--pref KEY=VALUE]...\n";

struct Options {
    std::string templatePath, scene, out;
    int frames = 1;
    bool canvas = false;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> prefs;
};

int BadArgs(const std::string& why) {
    std::cerr << "plonk_preview: " << why << "\n" << kUsage;
    return 2;
}

std::optional<int> ParseCount(std::string_view s) {
    if (s.empty() || s.size() > 7 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoi(std::string(s));
}

// Returns an exit status when the run should not go on.
std::optional<int> ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--canvas") {
            o.canvas = true;
        } else if (a == "--template" || a == "--scene" || a == "--out" || a == "--frames" ||
                   a == "--call" || a == "--pref") {
            if (!value(v)) return BadArgs(std::string(a) + " needs a value");
            if (a == "--template") o.templatePath = v;
            if (a == "--scene") o.scene = v;
            if (a == "--out") o.out = v;
            if (a == "--call") {
                if (v.find('.') == std::string::npos)
                    return BadArgs("--call " + v + ": expected Type.Operation");
                o.calls.push_back(v);
            }
            if (a == "--pref") {
                auto eq = v.find('=');
                if (eq == std::string::npos || eq == 0)
                    return BadArgs("--pref " + v + ": expected KEY=VALUE");
                o.prefs.emplace_back(v.substr(0, eq), v.substr(eq + 1));
            }
            if (a == "--frames") {
                auto n = ParseCount(v);
                if (!n || *n < 1)
                    return BadArgs("--frames " + v + ": expected a whole number >= 1");
                o.frames = *n;
            }
        } else {
            return BadArgs("unknown argument '" + std::string(a) + "'");
        }
    }
    if (o.templatePath.empty() == o.scene.empty())
        return BadArgs("give exactly one of --template and --scene");
    if (o.out.empty()) return BadArgs("--out FILE.png is required");
    if (!o.scene.empty() && o.canvas) return BadArgs("--canvas is for templates only");
    return std::nullopt;
}

bool OnCanvas(const Options& o) {
    return o.canvas || o.templatePath.starts_with("MainMenu/") ||
           o.templatePath.starts_with("GameComplete/");
}

// A camera and, for pop-ups, the screen canvas with a full-screen rect: the
// place where the game opens its panels.
eng::Transform* MakeStage(eng::World& world, bool canvas) {
    eng::Object& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetLocalPosition({0, 0, -10});
    cam.AddComponent<eng::Camera>();
    if (!canvas) return nullptr;

    eng::Object& root = world.CreateObject("Canvas");
    root.transform().MakeRect();
    root.AddComponent<eng::Canvas>();
    eng::Object& screen = world.CreateObject("Screen", &root.transform());
    screen.transform().MakeRect();
    screen.transform().SetAnchors({0, 0}, {1, 1});
    screen.transform().SetSizeDelta({0, 0});
    return &screen.transform();
}

// Runs "Type.Operation[=ARG]" on the first live component of that type.
bool RunCall(eng::World& world, const std::string& spec) {
    std::string name = spec, arg;
    if (auto eq = spec.find('='); eq != std::string::npos) {
        name = spec.substr(0, eq);
        arg = spec.substr(eq + 1);
    }
    eng::ResolvedCall bound = eng::ResolveCall(name);
    if (!bound) {
        eng::Log::Warn("PREVIEW", "--call " + spec + ": " + bound.why);
        return false;
    }
    eng::Component* target = world.FindComponent(bound.type);
    if (!target) {
        eng::Log::Warn("PREVIEW", "--call " + spec + ": no " + bound.type + " in the world");
        return false;
    }
    std::string err;
    if (!bound.method->call(*target, arg, err)) {
        eng::Log::Warn("PREVIEW", "--call " + spec + ": " + err);
        return false;
    }
    return true;
}

bool IsWarning(const std::string& line) {
    return line.starts_with("ASSETS:") || line.starts_with("UI:") || line.starts_with("RENDER:") ||
           line.starts_with("PREVIEW:");
}

int Run(const Options& o) {
    eng::Log::SetEcho(false);
    // The store stays in memory: a preview never touches the player's data.
    eng::ContextOptions c;
    c.seed = kSeed;
    eng::Context context(c);
    for (const auto& [key, value] : o.prefs) {
        // As in scripts: digits are an integer, "quoted" text is a string.
        auto n = ParseCount(value);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            eng::Prefs::SetString(key, value.substr(1, value.size() - 2));
        else if (n)
            eng::Prefs::SetInt(key, *n);
        else
            eng::Prefs::SetString(key, value);
    }

    eng::WorldSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    std::string why;
    auto built = eng::MakeWorld(spec, &why);
    if (!built) {
        std::cerr << "plonk_preview: " << why << "\n";
        return 1;
    }
    eng::World& world = *built;
    auto& draw = *eng::DrawSystem::Of(world);

    bool shown = false;
    if (!o.scene.empty()) {
        if (eng::InstallScenes(world)) {
            bool isIndex = o.scene.find_first_not_of("0123456789") == std::string::npos;
            shown = isIndex && o.scene.size() < 9 ? world.LoadSceneNow(std::stoi(o.scene))
                                                  : world.LoadSceneNow(o.scene);
        }
        if (!shown) eng::Log::Warn("PREVIEW", "scene '" + o.scene + "' could not be loaded");
    } else {
        eng::Transform* parent = MakeStage(world, OnCanvas(o));
        eng::Object* made = eng::Instantiate(o.templatePath, parent, false);
        if (made && parent) {
            made->transform().SetAnchoredPosition3D({0, 0, 0});
            made->transform().SetLocalScale({1, 1, 1});
        }
        shown = made != nullptr;
        if (!shown)
            eng::Log::Warn("PREVIEW", "template '" + o.templatePath + "' could not be made");
    }
    for (const auto& call : o.calls) RunCall(world, call);

    for (int i = 0; i < o.frames; ++i) world.Frame(kFrameTime);
    bool saved = draw.renderer().SavePng(o.out);

    int warnings = 0;
    for (const auto& line : eng::Log::Lines()) {
        if (!IsWarning(line)) continue;
        std::cerr << line << "\n";
        ++warnings;
    }
    if (saved) std::cout << "wrote " << o.out << " after " << o.frames << " frame(s)\n";
    return saved && shown && warnings == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (auto status = ParseArgs(argc, argv, o)) return *status;
    return Run(o);
}
