// The engine's state for one thread, made, entered and torn down in one place.
//
//   eng::Context context({.assetRoot = dir, .dataDir = folder, .seed = 7});
//   auto world = eng::MakeWorld({.target = eng::WorldSpec::Target::OffScreen});
//   ... frames ...
//   // world first, then the context, go at the end of the scope
//
// A Context builds the engine's services for its scope (services.h): the
// log, the preference store, input (fed and from SDL), the clock, the
// platform services and the ad network, the settings, the data folder, the
// screen size, the random generator and its chooser, the sorting layers and
// the asset root. They start fresh, are current on the context's thread
// while it lives, and go with it; a run, a verifier session, a preview and
// a test each make one. Worlds on different threads run at once, each on its
// own thread's context.
//
// Shared with the services the context was made in (the thread's): the
// log's echo (the caller's choice) and its lines (so the context's owner can
// still report them after it goes), and the asset root when none is given,
// with the files read under it (so many short-lived contexts on one root,
// the verifier's trials, read them once). A root given is read afresh. The
// game's class-wide instance slots need no reset: a slot whose holder died
// counts as empty.
//
// Contexts may nest on a thread (a scripted run inside a test): the inner one
// starts afresh, and the outer one's state is back as it was when the inner
// one goes. Outside every context, the thread's own services are left fresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/screen.h"
#include "engine/core/services.h"

namespace eng {

struct ContextOptions {
    // Empty: the thread's asset root stays as it is (see AssetRoot()), with
    // the files already read under it.
    std::filesystem::path assetRoot;
    // Empty: the default data folder. Chosen only: the context creates
    // nothing on disk, and the preference store stays in memory until
    // Prefs::Open.
    std::filesystem::path dataDir;
    std::string platform = "linux";
    std::uint64_t seed = 1;
    // Until a world's draw target says otherwise.
    int screenWidth = Screen::kReferenceWidth, screenHeight = Screen::kReferenceHeight;
};

class Context {
  public:
    explicit Context(const ContextOptions& options = {});
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The innermost context of the calling thread, or nullptr.
    static Context* Current();
    const ContextOptions& options() const { return options_; }

    // The services this context built; current on its thread while it lives.
    Services& services() { return *services_; }

  private:
    ContextOptions options_;
    std::unique_ptr<Services> services_;
    Services* outer_ = nullptr;  // nullptr: the thread's own
};

}  // namespace eng
