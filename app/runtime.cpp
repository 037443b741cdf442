#include "app/runtime.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "app/dump.h"
#include "app/script.h"
#include "app/script_runner.h"
#include "engine/assets/scenes.h"
#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/core/world.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/runtime/context.h"
#include "engine/runtime/world_factory.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/file_io.h"
#include "engine/storage/prefs.h"
#include "engine/text/language.h"
#include "game/common/assist.h"
#include "game/common/defs.h"
#include "game/services/played_layout.h"
#include "game/workshop/layout.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The languages the player's system asks for, best first: the browser's
// (navigator.languages, through SDL) on the page, the environment's
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) on the desktop.
std::vector<std::string> SystemLocales() {
#ifdef __EMSCRIPTEN__
    std::vector<std::string> out;
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = list; l->language; ++l)
            out.push_back(std::string(l->language) +
                          (l->country ? "_" + std::string(l->country) : ""));
        SDL_free(list);
    }
    return out;
#else
    return eng::Language::EnvironmentLocales();
#endif
}

constexpr std::uint64_t kHeadlessSeed = 1;
// A window frame longer than this (a stall, a dragged window) counts as this
// long, so one hiccup does not throw the game forward.
constexpr double kMaxFrameTime = 0.1;

// One run: set-up (Begin: StartUp, LoadStartScene), the frame loop (Tick,
// one frame a call) and shut-down (Finish, the destructor). The script's
// commands are played by a ScriptRunner between frames. The run keeps its
// own copy of the options: in the browser it outlives the call that made it.
class Runner {
  public:
    Runner(const Options& o, const RunEnvironment& env)
        : o_(o), env_(env), err_(env_.err ? *env_.err : std::cerr) {}

    ~Runner() {
        game::PlayedLayout::Clear();
        commands_.reset();
        world_.reset();
        context_.reset();
    }

    // Everything before the first frame; a status when the run ends there.
    std::optional<int> Begin() {
        if (!o_.script.empty()) {
            auto parsed = LoadScript(o_.script);
            if (parsed.error) {
                err_ << parsed.error->message << "\n";
                return kExitBadInput;
            }
            script_ = std::move(*parsed.script);
        }
        // Found out now rather than after a long run.
        for (const auto& [flag, file] :
             {std::pair{"--dump", o_.dump}, {"--screenshot", o_.screenshot}}) {
            fs::path folder = fs::path(file).parent_path();
            std::error_code ec;
            if (!file.empty() && !folder.empty() && !fs::is_directory(folder, ec)) {
                err_ << "plonkaroo: " << flag << " " << file << ": no folder " << folder.string()
                     << "\n";
                return kExitBadInput;
            }
        }
        if (!o_.playLayout.empty() && !ReadPlayLayout()) return kExitBadInput;
        try {
            StartUp();
        } catch (const BadLanguage& e) {
            err_ << "plonkaroo: " << e.what() << "\n";
            return kExitBadInput;
        } catch (const StartupError& e) {
            err_ << "plonkaroo: " << e.what() << "\n";
            return kExitCannotStart;
        }
        // Preferences, the clock and the services' behaviour given before
        // anything else are in place before the first scene wakes.
        commands_.emplace(*world_, script_, err_);
        while (next_ < script_.commands.size() && IsSetupCommand(script_.commands[next_]))
            if (!commands_->Run(script_.commands[next_++]).ok) return Finish(kExitExpectFailed);
        if (int bad = LoadStartScene(); bad != kExitOk) return bad;
        scripted_ = !script_.commands.empty() || !o_.script.empty();
        if (!scripted_ && o_.headless && !o_.frames)
            eng::Log::Warn("APP",
                           "headless run without --frames or --script: runs until the game "
                           "quits");
        return std::nullopt;
    }

    // The script's commands up to the next frame, then that frame; the
    // status once the run is over (Finish not yet done).
    std::optional<int> Tick() {
        if (!scripted_) {
            if (!Frame()) return kExitOk;
            return std::nullopt;
        }
        while (pending_ <= 0) {
            if (next_ >= script_.commands.size()) return kExitOk;
            line_ = script_.commands[next_].line;
            auto step = commands_->Run(script_.commands[next_++]);
            if (!step.ok) return kExitExpectFailed;
            pending_ = step.frames;
        }
        if (!FrameBudgetLeft()) {
            // The lines after this one (their checks included) never ran.
            err_ << "plonkaroo: " << script_.name << ": the script did not finish: stopped at line "
                 << line_ << " by --frames\n";
            return kExitExpectFailed;
        }
        --pending_;
        if (!Frame()) return kExitOk;
        return std::nullopt;
    }

    int Execute() {
        if (auto early = Begin()) return *early;
        std::optional<int> status;
        while (!(status = Tick())) {
        }
        return Finish(*status);
    }

#ifdef __EMSCRIPTEN__
    // The browser's frame loop: the page calls OnFrame once per display
    // refresh; the game's frame runs in it, and the run ends (exit status,
    // data folder stored) from inside it. No ASYNCIFY: nothing here waits.
    static void Start(std::unique_ptr<Runner> runner) {
        if (auto early = runner->Begin()) {
            runner.reset();
            emscripten_force_exit(*early);
        }
        emscripten_set_main_loop_arg(&OnFrame, runner.release(), 0, 1);
    }

    static void OnFrame(void* arg) {
        auto* runner = static_cast<Runner*>(arg);
        std::optional<int> status;
        try {
            if (runner->TooEarly()) return;
            status = runner->Tick();
            if (status) status = runner->Finish(*status);
        } catch (const std::exception& e) {
            std::cerr << "plonkaroo: cannot go on: " << e.what() << "\n";
            status = kExitCannotStart;
        }
        if (!status) return;
        emscripten_cancel_main_loop();
        delete runner;
        emscripten_force_exit(*status);
    }

    // A refresh that comes well before the next 1/60 s (a display faster
    // than 60 Hz) is passed over: the page never sleeps, so this caps the
    // frames at 60 a second as Pace's sleep does on the desktop.
    bool TooEarly() const {
        return !o_.headless && paced_ &&
               std::chrono::steady_clock::now() < nextFrame_ + std::chrono::microseconds(12667);
    }
#endif

  private:
    void StartUp() {
        // Before anything slow: a windowed start with nowhere to show the
        // window stops here.
        if (!o_.headless && !HaveDisplay())
            throw StartupError(
                "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                "use --headless to run without a window");
        eng::ContextOptions c;
        c.assetRoot = env_.assetDir;
        c.dataDir = o_.dataDir;
        c.platform = o_.platform;
        c.seed = o_.seed       ? *o_.seed
                 : o_.headless ? kHeadlessSeed
                               : static_cast<std::uint64_t>(
                                     std::chrono::system_clock::now().time_since_epoch().count());
        context_.emplace(c);
        eng::Log::SetVerbose(o_.verbose);
        if (!env_.logFile.empty()) {
            std::string why;
            if (!eng::Log::OpenFile(env_.logFile, &why))
                eng::Log::Warn("APP", "cannot write the log file " + env_.logFile + ": " + why);
        }

        fs::path assets = eng::AssetRoot();
        std::error_code ec;
        if (!fs::is_directory(assets, ec))
            throw StartupError(
                "the game's assets folder is missing: " + assets.string() +
                " (an install keeps them in share/plonkaroo beside the bin folder of the "
                "executable; set PLONK_ASSET_DIR to the folder that holds scenes/)");

        std::string why;
        if (!eng::DataFolder::Ensure(&why))
            throw StartupError("cannot use the data folder " + eng::DataFolder::path().string() +
                               ": " + why);
        eng::Prefs::Open(eng::DataFolder::path());
        if (o_.reduceMotion) eng::Prefs::SetInt(game::PrefKey::ReduceMotion, 1);
        // A window follows the system's language; a headless run repeats on
        // any machine, so it speaks English unless told.
        if (!o_.headless) eng::Language::SetSystemLocales(SystemLocales());
        if (!o_.lang.empty() && !eng::Language::Set(o_.lang)) {
            std::string known;
            for (const auto& l : eng::Language::All())
                known += (known.empty() ? "" : ", ") + l.code;
            throw BadLanguage("'--lang' needs one of " + known + " or qps, got '" + o_.lang + "'");
        }
        if (o_.timeToSpare) game::StoreTimeToSpare(true);
        if (o_.tapToPull) game::StoreTapToPull(true);
        eng::Settings::Load(assets / "settings.json", eng::DataFolder::path() / "settings.json");
        // Headless runs start with no ads, so they play as they always did.
        eng::ads::AdNetwork::ApplySettings(o_.headless);

        eng::WorldSpec spec;
        spec.target =
            o_.headless ? eng::WorldSpec::Target::OffScreen : eng::WorldSpec::Target::Window;
        spec.width = o_.width;
        spec.height = o_.height;
        // Headless frames are drawn only when a screenshot asks for one.
        spec.drawOnDemand = o_.headless;
        spec.sound = !o_.headless;
        spec.ads = true;
        spec.remote = true;
        spec.sdlEvents = env_.sdlEvents;
        world_ = eng::MakeWorld(spec);
        if (!world_) {
            if (o_.headless) throw StartupError("cannot make the off-screen draw target");
            throw StartupError(
                "cannot open a window (is there a display?); use --headless to run without "
                "one");
        }
        draw_ = eng::DrawSystem::Of(*world_);
        InstallScenes(assets);
    }

    // No scene list at all is a bare build: an empty world and a warning. A
    // list that exists but cannot be read is a broken install.
    void InstallScenes(const fs::path& assets) {
        std::error_code ec;
        if (!fs::exists(assets / "scenes" / "scenes.json", ec)) {
            eng::Log::Warn("APP", "no scenes in " + (assets / "scenes").string() +
                                      "; starting with an empty world");
            return;
        }
        if (!eng::ReadSceneList(scenes_) || !eng::InstallScenes(*world_))
            throw StartupError("the scene list " + (assets / "scenes" / "scenes.json").string() +
                               " cannot be read (see the message above)");
        haveScenes_ = true;
    }

    // --play-layout: the workshop level file, checked before anything starts.
    bool ReadPlayLayout() {
        std::string text, why;
        std::error_code ec;
        if (fs::file_size(o_.playLayout, ec) > game::workshop::kMaxLayoutFileBytes && !ec) {
            err_ << "plonkaroo: --play-layout " << o_.playLayout
                 << ": too large for a level file (at most 65536 bytes)\n";
            return false;
        }
        if (!eng::ReadFile(o_.playLayout, text, &why)) {
            err_ << "plonkaroo: --play-layout " << o_.playLayout << ": " << why << "\n";
            return false;
        }
        auto layout = game::workshop::ParseLayoutText(text, &why);
        if (!layout) {
            err_ << "plonkaroo: --play-layout " << o_.playLayout << ": " << why << "\n";
            return false;
        }
        playLayout_ =
            game::workshop::LevelTemplate(*layout, fs::path(o_.playLayout).stem().string());
        return true;
    }

    int LoadStartScene() {
        if (playLayout_) {
            game::PlayedLayout::Set(std::move(*playLayout_), "");
            playLayout_.reset();
            if (!haveScenes_ || !world_->LoadSceneNow(1)) {
                err_ << "plonkaroo: --play-layout: the level scene cannot be loaded\n";
                return kExitCannotStart;
            }
            return kExitOk;
        }
        if (!haveScenes_) {
            if (!o_.scene) return kExitOk;
            err_ << "plonkaroo: --scene " << *o_.scene << ": this build has no scenes\n";
            return kExitBadInput;
        }
        std::string scene = o_.scene.value_or("0");
        const auto& build = scenes_.build;
        bool isIndex = scene.find_first_not_of("0123456789") == std::string::npos;
        bool listed = false, loaded = false;
        if (isIndex && scene.size() < 9 && std::stoi(scene) < static_cast<int>(build.size())) {
            listed = true;
            loaded = world_->LoadSceneNow(std::stoi(scene));
        } else if (!isIndex && scenes_.Contains(scene)) {
            listed = true;
            loaded = world_->LoadSceneNow(scene);
        }
        if (loaded) return kExitOk;
        if (listed) {
            // The warning naming the scene's file is in the log (and on stderr).
            std::string name = isIndex ? build[static_cast<std::size_t>(std::stoi(scene))] : scene;
            err_ << "plonkaroo: --scene " << scene << ": the scene '" << name
                 << "' cannot be loaded ("
                 << (eng::AssetRoot() / "scenes" / (name + ".json")).string()
                 << " is missing or is not a scene)\n";
            return kExitCannotStart;
        }
        std::string list;
        for (std::size_t i = 0; i < build.size(); ++i)
            list += (i ? ", " : "") + std::to_string(i) + " " + build[i];
        for (const auto& extra : scenes_.extra) list += (list.empty() ? "" : ", ") + extra;
        err_ << "plonkaroo: --scene " << scene
             << ": no such scene (the scenes are: " << (list.empty() ? "none" : list) << ")\n";
        return kExitBadInput;
    }

    bool FrameBudgetLeft() const {
        return !o_.frames || static_cast<long long>(world_->time().frameCount) < *o_.frames;
    }

    bool QuitAsked() const {
        return eng::Platform::quitRequested() || eng::SdlQuitRequested();
    }

    // Runs one frame; false when the run should end (quit, frame budget).
    bool Frame() {
        if (!FrameBudgetLeft()) return false;
        double dt = kFixedFrameTime;
        if (!o_.headless) {
            double measured = Pace();
            if (!o_.fixedStep) dt = measured;
        }
        if (env_.beforeFrame) env_.beforeFrame(world_->time().frameCount);
        world_->Frame(dt);
        return !QuitAsked();
    }

    // Whether presenting waits for a display of at most 60 Hz: then vsync
    // paces the frames and sleeping as well would only lose some.
    bool VsyncPaces() const {
        const eng::Renderer& r = draw_->renderer();
        if (!r.vsync() || !r.window()) return false;
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(r.window(), &mode) != 0) return false;
        return mode.refresh_rate > 0 && mode.refresh_rate <= 61;
    }

    // Sleeps to the next 1/60 s boundary (unless vsync paces) and returns the
    // measured frame time: never more than 60 frames a second.
    double Pace() {
        using Clock = std::chrono::steady_clock;
        auto now = Clock::now();
        if (!paced_) {
            paced_ = true;
            vsyncPaces_ = VsyncPaces();
            nextFrame_ = now;
            lastFrame_ = now - std::chrono::microseconds(16667);
        }
        nextFrame_ += std::chrono::microseconds(16667);
#ifdef __EMSCRIPTEN__
        // The page's refresh paces the browser's frames (OnFrame): nothing
        // sleeps there.
        nextFrame_ = std::max(nextFrame_, now);
#else
        // A frame that need not wait still sleeps, for 0 ms: it yields.
        std::chrono::milliseconds sleep{0};
        if (vsyncPaces_) {
            nextFrame_ = now;
        } else if (nextFrame_ > now) {
            sleep = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame_ - now);
        } else if (now - nextFrame_ > std::chrono::milliseconds(100)) {
            nextFrame_ = now;  // far behind: start pacing afresh
        }
        SDL_Delay(static_cast<Uint32>(sleep.count()));
#endif
        now = Clock::now();
        double dt = std::chrono::duration<double>(now - lastFrame_).count();
        lastFrame_ = now;
        return std::clamp(dt, 0.0, kMaxFrameTime);
    }

    int Finish(int status) {
        std::string why;
        if (!o_.screenshot.empty() && !draw_->LatestFrame().SavePng(o_.screenshot)) {
            err_ << "plonkaroo: cannot write the screenshot " << o_.screenshot << "\n";
            if (status == kExitOk) status = kExitCannotStart;
        }
        if (!o_.dump.empty() && !WriteDump(*world_, o_.dump, &why)) {
            err_ << "plonkaroo: cannot write the dump " << o_.dump << ": " << why << "\n";
            if (status == kExitOk) status = kExitCannotStart;
        }
        return status;
    }

    const Options o_;
    const RunEnvironment env_;
    std::ostream& err_;
    Script script_;
    std::size_t next_ = 0;
    bool scripted_ = false;                // the frames follow the script's commands
    long long pending_ = 0;                // frames the last command asked for, still to run
    int line_ = 0;                         // the line of that command
    std::optional<eng::Context> context_;  // the engine state of the run
    std::unique_ptr<eng::World> world_;
    std::optional<ScriptRunner> commands_;  // plays script_ on world_
    eng::DrawSystem* draw_ = nullptr;       // owned by world_, lives as long as it
    bool haveScenes_ = false;
    eng::SceneList scenes_;
    std::optional<nlohmann::json> playLayout_;  // --play-layout's level, until the scene loads
    bool paced_ = false;
    bool vsyncPaces_ = false;
    std::chrono::steady_clock::time_point nextFrame_, lastFrame_;
};

}  // namespace

std::string DefaultLogFile() {
    const fs::path base = eng::sys::UserFolder(eng::sys::Place::State);
    if (base.empty()) return {};
    return (base / "plonkaroo" / "plonkaroo.log").string();
}

bool HaveDisplay() {
    return eng::sys::HaveDisplay();
}

int Run(const Options& options, const RunEnvironment& env) {
#ifdef __EMSCRIPTEN__
    // Returns only by the game's exit, which ends the page's run.
    Runner::Start(std::make_unique<Runner>(options, env));
    return kExitOk;
#else
    Runner runner(options, env);
    return runner.Execute();
#endif
}

}  // namespace app
