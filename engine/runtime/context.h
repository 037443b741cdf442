// The engine's state for one thread, made, entered and torn down in one place.
//
//   eng::Context context({.assetRoot = dir, .dataDir = folder, .seed = 7});
//   auto world = eng::MakeWorld({.target = eng::WorldSpec::Target::OffScreen});
//   ... frames ...
//   // world first, then the context, go at the end of the scope
//
// The engine keeps its process-wide state per thread, so that worlds on
// different threads run at once: the log, the preference store, input (fed
// and from SDL), the clock, the platform services and the ad network, the
// settings, the data
// folder, the screen size, the random generator and its chooser, the sorting
// layers and the asset root. A Context sets every one of them fresh when it
// is made and puts them back when it goes; a run, a verifier session, a
// preview and a test each make one, and nothing else resets them.
//
// Left as they are: the log's echo (the caller's choice), the lines of the
// log after the context goes (so its owner can still report them), and the
// asset root when none is given, with the files read under it (so many
// short-lived contexts on one root, the verifier's trials, read them once).
// A root given is read afresh. The game's class-wide instance slots need no
// reset: a slot whose holder died counts as empty.
//
// Contexts may nest on a thread (a scripted run inside a test): the inner one
// starts afresh and leaves fresh state behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/screen.h"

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

  private:
    ContextOptions options_;
    Context* outer_ = nullptr;
};

}  // namespace eng
