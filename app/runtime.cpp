#include "app/runtime.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

#include <SDL2/SDL.h>

#include "app/dump.h"
#include "app/script.h"
#include "engine/assets/asset_root.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/clock.h"
#include "engine/platform/platform.h"
#include "engine/platform/settings.h"
#include "engine/render/asset_dir.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/renderer.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr double kFrameTime = 1.0 / 60.0;
constexpr std::uint64_t kHeadlessSeed = 1;
constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
// A window frame longer than this (a stall, a dragged window) counts as this
// long, so one hiccup does not throw the game forward.
constexpr double kMaxFrameTime = 0.1;

// A real click on the object's button (the nearest at or above it, as the
// pointer would reach): listeners and persistent calls. A button that is not
// interactable does nothing. False with a reason when there is no button.
bool ClickButton(eng::Object& o, std::string& why) {
    auto* button = eng::FindInParents<eng::Button>(o);
    if (!button) {
        why = "no button at or above " + o.path();
        return false;
    }
    if (!button->interactable)
        eng::Log::Warn("SCRIPT", "click " + o.path() + ": the button is not interactable");
    button->Click();
    return true;
}

// ------------------------------------------------------------------ compare

bool NearlyEqual(double a, double b) {
    return std::fabs(a - b) <= 1e-4 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

std::string Shown(const Json& j) {
    return j.is_string() ? "'" + j.get<std::string>() + "'" : j.dump();
}

// Whether `found OP value` holds; `why` is set when the two cannot be compared.
bool Compare(const Json& found, CompareOp op, const ScriptValue& v, std::string& why) {
    int order = 0;  // found <=> value, for numbers
    bool equal = false;
    if (v.kind == ScriptValue::Kind::Number) {
        if (!found.is_number()) {
            why = "found " + Shown(found) + ", not a number";
            return false;
        }
        double f = found.get<double>();
        equal = NearlyEqual(f, v.number);
        order = equal ? 0 : (f < v.number ? -1 : 1);
    } else if (found.is_boolean() && v.kind == ScriptValue::Kind::Word &&
               (v.text == "true" || v.text == "false")) {
        equal = found.get<bool>() == (v.text == "true");
    } else if (found.is_string()) {
        equal = found.get<std::string>() == v.text;
    } else {
        // Lists and the like compare by their JSON text: [1,2,0].
        equal = found.dump() == v.text;
    }
    switch (op) {
        case CompareOp::Eq:
            return equal;
        case CompareOp::Ne:
            return !equal;
        case CompareOp::Lt:
            return order < 0;
        case CompareOp::Gt:
            return order > 0;
        case CompareOp::Le:
            return order <= 0;
        case CompareOp::Ge:
            return order >= 0;
    }
    return false;
}

// The label text of an object: the first component with a registry field
// named "text".
std::optional<std::string> LabelText(const eng::Object& o) {
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        const auto* info = eng::Registry::Get().Find(c->TypeName());
        const auto* f = info ? info->FindField("text") : nullptr;
        if (!f) continue;
        Json t = f->write(*c);
        if (t.is_string()) return t.get<std::string>();
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ runner

class Runner {
  public:
    Runner(const Options& o, const RunEnvironment& env)
        : o_(o), env_(env), err_(env.err ? *env.err : std::cerr) {}

    ~Runner() {
        world_.reset();
        eng::Prefs::Close();
        eng::Input::Reset();
        eng::Clock::UseSystemClock();
        eng::ResetSdlInput();
    }

    int Execute() {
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
        try {
            StartUp();
        } catch (const StartupError& e) {
            err_ << "plonkaroo: " << e.what() << "\n";
            return kExitCannotStart;
        }
        // Preferences, the clock and the services' behaviour given before
        // anything else are in place before the first scene wakes.
        while (next_ < script_.commands.size() && IsSetup(script_.commands[next_]))
            if (!RunCommand(script_.commands[next_++])) return Finish(kExitExpectFailed);
        if (int bad = LoadStartScene(); bad != kExitOk) return bad;
        return Finish(Loop());
    }

  private:
    static bool IsSetup(const Command& c) {
        using K = Command::Kind;
        return c.kind == K::Pref || c.kind == K::Clock || c.kind == K::Ads || c.kind == K::Video ||
               c.kind == K::Remote;
    }

    void StartUp() {
        eng::Log::Clear();
        eng::Input::Reset();
        eng::ResetSdlInput();
        eng::Platform::Reset();
        eng::Clock::UseSystemClock();
        eng::Platform::Select(o_.platform);

        if (!env_.assetDir.empty()) {
            eng::SetAssetRoot(env_.assetDir);
            eng::SetAssetDir(env_.assetDir);
        }
        fs::path assets = eng::AssetRoot();
        std::error_code ec;
        if (!fs::is_directory(assets, ec))
            throw StartupError("the game's assets folder is missing: " + assets.string() +
                               " (set PLONK_ASSET_DIR to the folder that holds scenes/)");

        eng::DataFolder::SetPath(o_.dataDir);
        std::string why;
        if (!eng::DataFolder::Ensure(&why))
            throw StartupError("cannot use the data folder " + eng::DataFolder::path().string() +
                               ": " + why);
        eng::Prefs::Open(eng::DataFolder::path());
        eng::Settings::Load(assets / "settings.json", eng::DataFolder::path() / "settings.json");

        if (o_.seed) {
            eng::Random::Seed(*o_.seed);
        } else if (o_.headless) {
            eng::Random::Seed(kHeadlessSeed);
        } else {
            eng::Random::Seed(static_cast<std::uint64_t>(
                std::chrono::system_clock::now().time_since_epoch().count()));
        }

        world_ = std::make_unique<eng::World>();
        auto renderer =
            o_.headless ? eng::Renderer::CreateHeadless() : eng::Renderer::CreateWindow();
        if (!renderer) {
            if (o_.headless) throw StartupError("cannot make the off-screen draw target");
            throw StartupError(
                "cannot open a window (is there a display?); use --headless to run without "
                "one");
        }
        eng::Screen::SetSize(renderer->width(), renderer->height());

        // Systems in frame order: input, UI events, physics, drawing, audio.
        if (o_.headless) {
            world_->AddSystem<eng::InputSystem>();
        } else {
            world_->AddSystem<eng::InputSystem>([this] {
                eng::PollSdlEvents([this](const SDL_Event& e) {
                    if (draw_) draw_->renderer().HandleEvent(e);
                });
            });
        }
        world_->AddSystem<eng::UiSystem>();
        world_->AddSystem<eng::PhysicsSystem>(world_.get());
        draw_ = &world_->AddSystem<eng::DrawSystem>(std::move(renderer));
        // Headless frames are drawn only when a screenshot asks for one.
        draw_->SetOnDemand(o_.headless);
        world_->AddSystem<eng::AudioSystem>(o_.headless ? eng::AudioSystem::Output::Silent
                                                        : eng::AudioSystem::Output::Device);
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

    int LoadStartScene() {
        if (!haveScenes_) {
            if (!o_.scene) return kExitOk;
            err_ << "plonkaroo: --scene " << *o_.scene << ": this build has no scenes\n";
            return kExitBadInput;
        }
        std::string scene = o_.scene.value_or("0");
        const auto& build = scenes_.build;
        bool isIndex = scene.find_first_not_of("0123456789") == std::string::npos;
        if (isIndex && scene.size() < 9 && std::stoi(scene) < static_cast<int>(build.size())) {
            world_->LoadSceneNow(std::stoi(scene));
            return kExitOk;
        }
        if (!isIndex && scenes_.Contains(scene)) {
            world_->LoadSceneNow(scene);
            return kExitOk;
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

    bool QuitAsked() const { return eng::Platform::quitRequested() || eng::SdlQuitRequested(); }

    // Runs one frame; false when the run should end (quit, frame budget).
    bool Frame() {
        if (!FrameBudgetLeft()) return false;
        double dt = kFrameTime;
        if (!o_.headless) dt = Pace();
        world_->Frame(dt);
        return !QuitAsked();
    }

    // Sleeps to the next 1/60 s boundary and returns the measured frame time.
    double Pace() {
        using Clock = std::chrono::steady_clock;
        auto now = Clock::now();
        if (!paced_) {
            paced_ = true;
            nextFrame_ = now;
            lastFrame_ = now - std::chrono::microseconds(16667);
        }
        nextFrame_ += std::chrono::microseconds(16667);
        if (nextFrame_ > now) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(nextFrame_ - now);
            if (ms.count() > 0) SDL_Delay(static_cast<Uint32>(ms.count()));
        } else if (now - nextFrame_ > std::chrono::milliseconds(100)) {
            nextFrame_ = now;  // far behind: start pacing afresh
        }
        now = Clock::now();
        double dt = std::chrono::duration<double>(now - lastFrame_).count();
        lastFrame_ = now;
        return std::clamp(dt, 0.0, kMaxFrameTime);
    }

    int Loop() {
        if (script_.commands.empty() && o_.script.empty()) {
            if (o_.headless && !o_.frames)
                eng::Log::Warn("APP",
                               "headless run without --frames or --script: runs until "
                               "the game quits");
            while (Frame()) {
            }
            return kExitOk;
        }
        while (next_ < script_.commands.size()) {
            const Command& c = script_.commands[next_++];
            pendingFrames_ = 0;
            if (!RunCommand(c)) return kExitExpectFailed;
            for (; pendingFrames_ > 0; --pendingFrames_)
                if (!Frame()) return kExitOk;
        }
        return kExitOk;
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

    // ------------------------------------------------------------ commands

    bool Fail(const Command& c, const std::string& what) {
        err_ << Where(script_, c) << ": " << c.source << ": " << what << "\n";
        return false;
    }

    // Script points are pixels of the 1280x720 reference; the screen canvas
    // scales it uniformly and centres it in the target, and so do we.
    static eng::Vec2 ReferenceToTarget(eng::Vec2 p) {
        float w = static_cast<float>(eng::Screen::width());
        float h = static_cast<float>(eng::Screen::height());
        float scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
        return {(w - kReferenceWidth * scale) / 2 + p.x * scale,
                (h - kReferenceHeight * scale) / 2 + p.y * scale};
    }

    bool WorldToTarget(const Command& c, eng::Vec2& out) {
        auto* cam = eng::Camera::main();
        if (!cam) return Fail(c, "no main camera to place a world point");
        out = cam->WorldToScreenPoint({c.point.x, c.point.y, 0}).xy();
        return true;
    }

    // Runs one command; false when the script fails there.
    bool RunCommand(const Command& c) {
        using K = Command::Kind;
        switch (c.kind) {
            case K::Wait:
                pendingFrames_ = std::llround(c.seconds / kFrameTime);
                return true;
            case K::Frames:
                pendingFrames_ = c.count;
                return true;
            case K::Press:
                eng::Input::SetPointerPosition(ReferenceToTarget(c.point));
                eng::Input::SetPointerDown(true);
                return true;
            case K::Move:
                eng::Input::SetPointerPosition(ReferenceToTarget(c.point));
                return true;
            case K::Release:
                eng::Input::SetPointerDown(false);
                return true;
            case K::WPress:
            case K::WMove: {
                eng::Vec2 p;
                if (!WorldToTarget(c, p)) return false;
                eng::Input::SetPointerPosition(p);
                if (c.kind == K::WPress) eng::Input::SetPointerDown(true);
                return true;
            }
            case K::Back:
                eng::Input::PressBack();
                return true;
            case K::Click:
                return Click(c);
            case K::Call:
                return Call(c);
            case K::Clock:
                eng::Clock::Set(c.clock);
                return true;
            case K::Pref:
                return Pref(c);
            case K::Ads:
            case K::Video:
            case K::Remote: {
                // Not part of this build yet: say so and go on, so scripts
                // written for the full game still run their other checks.
                std::string name = c.source.substr(0, c.source.find(' '));
                eng::Log::Warn(
                    "SCRIPT", Where(script_, c) + ": '" + name + "' is not available yet; ignored");
                return true;
            }
            case K::ExpectField:
                return ExpectField(c);
            case K::ExpectObject:
                return ExpectObject(c);
            case K::ExpectText:
                return ExpectText(c);
            case K::ExpectPref:
                return ExpectPref(c);
            case K::ExpectLog:
                if (eng::Log::Contains(c.value.text)) return true;
                return Fail(c, "no log line contains \"" + c.value.text + "\"");
            case K::Screenshot:
                if (draw_->LatestFrame().SavePng(c.path)) return true;
                return Fail(c, "cannot write the screenshot " + c.path);
            case K::Dump: {
                std::string why;
                if (WriteDump(*world_, c.path, &why)) return true;
                return Fail(c, "cannot write the dump: " + why);
            }
        }
        return Fail(c, "unknown command");
    }

    bool Click(const Command& c) {
        eng::Object* o = FindActiveByPath(*world_, c.path);
        if (!o) {
            bool inactive = !FindByPath(*world_, c.path).empty();
            return Fail(c, inactive ? "the object is inactive" : "no object matches the path");
        }
        std::string why;
        if (!ClickButton(*o, why)) return Fail(c, why + " (at " + o->path() + ")");
        pendingFrames_ = 1;
        return true;
    }

    bool Call(const Command& c) {
        const auto* info = eng::Registry::Get().Find(c.type);
        if (!info) return Fail(c, "no component type '" + c.type + "'");
        const auto* m = info->FindMethod(c.member);
        if (!m) {
            std::string names;
            for (const auto& mm : info->methods) names += (names.empty() ? "" : ", ") + mm.name;
            return Fail(c, c.type + " has no operation '" + c.member +
                               "' (it has: " + (names.empty() ? "none" : names) + ")");
        }
        if (m->takesArgument && !c.hasArg)
            return Fail(c, c.type + "." + c.member + " needs an argument");
        if (!m->takesArgument && c.hasArg)
            return Fail(c, c.type + "." + c.member + " takes no argument");
        eng::Component* comp = world_->FindComponent(c.type);
        if (!comp) return Fail(c, "no live " + c.type + " in the scene");
        std::string why;
        if (!m->call(*comp, c.arg, why)) return Fail(c, why);
        return true;
    }

    bool Pref(const Command& c) {
        if (c.value.kind == ScriptValue::Kind::Text) {
            eng::Prefs::SetString(c.key, c.value.text);
            return true;
        }
        long long v = std::llround(c.value.number);
        if (v < INT32_MIN || v > INT32_MAX) return Fail(c, "the number does not fit a preference");
        eng::Prefs::SetInt(c.key, static_cast<int>(v));
        return true;
    }

    bool ExpectField(const Command& c) {
        const auto* info = eng::Registry::Get().Find(c.type);
        if (!info) return Fail(c, "no component type '" + c.type + "'");
        const auto* f = info->FindField(c.member);
        if (!f) return Fail(c, c.type + " has no field '" + c.member + "'");
        eng::Component* comp = world_->FindComponent(c.type);
        if (!comp) return Fail(c, "no live " + c.type + " in the scene");
        Json found = f->write(*comp);
        std::string why;
        if (Compare(found, c.op, c.value, why)) return true;
        return Fail(c, why.empty() ? "found " + Shown(found) : why);
    }

    bool ExpectObject(const Command& c) {
        auto matches = FindByPath(*world_, c.path);
        bool active = FindActiveByPath(*world_, c.path) != nullptr;
        std::string state = matches.empty() ? "missing" : active ? "active" : "inactive";
        if (state == c.word) return true;
        return Fail(c, "found it " + state);
    }

    bool ExpectText(const Command& c) {
        eng::Object* o = FindActiveByPath(*world_, c.path);
        if (!o) {
            auto all = FindByPath(*world_, c.path);
            if (all.empty()) return Fail(c, "no object matches the path");
            o = all.back();
        }
        auto text = LabelText(*o);
        if (!text) return Fail(c, "the object at " + o->path() + " has no text label");
        bool equal = *text == c.value.text;
        if (equal == (c.op == CompareOp::Eq)) return true;
        return Fail(c, "found \"" + *text + "\"");
    }

    bool ExpectPref(const Command& c) {
        Json all = eng::Prefs::Store().ToJson();
        if (!all.contains(c.key)) return Fail(c, "no preference '" + c.key + "'");
        std::string why;
        if (Compare(all[c.key], c.op, c.value, why)) return true;
        return Fail(c, why.empty() ? "found " + Shown(all[c.key]) : why);
    }

    const Options& o_;
    const RunEnvironment& env_;
    std::ostream& err_;
    Script script_;
    std::size_t next_ = 0;
    long long pendingFrames_ = 0;
    std::unique_ptr<eng::World> world_;
    eng::DrawSystem* draw_ = nullptr;  // owned by world_, lives as long as it
    bool haveScenes_ = false;
    eng::SceneList scenes_;
    bool paced_ = false;
    std::chrono::steady_clock::time_point nextFrame_, lastFrame_;
};

}  // namespace

int Run(const Options& options, const RunEnvironment& env) {
    Runner runner(options, env);
    return runner.Execute();
}

}  // namespace app
