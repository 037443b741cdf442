// One run of the game: builds the world and its systems, loads the start
// scene, runs frames (headless or in a window) and plays the script between
// them, then writes --screenshot and --dump.
//
//   app::Options o;  o.headless = true;  o.frames = 60;
//   int status = app::Run(o);   // kExitOk, kExitExpectFailed, kExitBadInput...
//
// Run makes its own engine context (engine/runtime/context.h) for the
// engine state of its thread (log, preference store, data folder, asset
// root, random seed, input, platform, clock) and puts it back when it ends,
// so tests call it many times in one process and the verifier runs one on
// each of its threads at once.
#pragma once

#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "app/cli.h"

namespace app {

// The run could not start (no display, no assets folder...): kExitCannotStart.
// The message is for the user and says what to do.
class StartupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
// --lang named a language the game has no catalog for: kExitBadInput.
class BadLanguage : public StartupError {
  public:
    using StartupError::StartupError;
};

struct RunEnvironment {
    // Where scenes, templates and sprites are read; empty: $PLONK_ASSET_DIR
    // or the folder the build was configured with.
    std::string assetDir;
    // Messages for the user (script failures, start-up problems).
    std::ostream* err = nullptr;  // nullptr: std::cerr
    // Every log line of the run is appended here too; empty: no log file.
    std::string logFile;
    // Headless runs read SDL's event queue too, game controllers included
    // (tests that drive the game through SDL's virtual controllers).
    bool sdlEvents = false;
    // Runs before every frame with the frame's number (tests).
    std::function<void(unsigned long long frame)> beforeFrame;
};

// $XDG_STATE_HOME/plonkaroo/plonkaroo.log ($HOME/.local/state/... without it);
// empty when neither is set.
std::string DefaultLogFile();

// Whether a window could be shown: an X or Wayland display, or a video
// driver named in SDL_VIDEODRIVER.
bool HaveDisplay();

// Returns the exit status. Start-up problems give kExitCannotStart with the
// message on `err` (main() shows the same).
int Run(const Options& options, const RunEnvironment& env = {});

}  // namespace app
