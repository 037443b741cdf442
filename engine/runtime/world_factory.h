// The one place that builds a game world: its systems in the runtime's frame
// order (input, the ads over the game, UI events, physics, drawing, remote
// configuration, audio),
// from a small description.
//
//   std::string why;
//   auto world = eng::MakeWorld({.target = eng::WorldSpec::Target::OffScreen,
//                                .drawOnDemand = true}, &why);
//   if (!world) ... why says what could not be made ...
//
// A drawn world sets the screen size to its draw target's. Make it inside an
// eng::Context, and let it go before the context does.
#pragma once

#include <memory>
#include <string>

#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace eng {

struct WorldSpec {
    enum class Target {
        Window,     // a window on the display; input from its events
        OffScreen,  // an off-screen picture (headless runs, previews)
        None,       // nothing drawn at all (the level verifier's trials)
    };
    Target target = Target::OffScreen;
    // The window's or picture's size.
    int width = Screen::kReferenceWidth, height = Screen::kReferenceHeight;
    // Frames are drawn only when a picture is asked for (DrawSystem::LatestFrame).
    bool drawOnDemand = false;
    // The sound device; otherwise silent (cues are still recorded).
    bool sound = false;
    // The simulated ad network's ads over the game (engine/ui/ad_overlay.h):
    // the game's runs have them; the tools that look at levels do not.
    bool ads = false;
    // The remote configuration's first delivery after the first frame
    // (engine/platform/remote_config.h): the game's runs only.
    bool remote = false;
    // Input from SDL's events (and game controllers) off screen too; a
    // window always has it.
    bool sdlEvents = false;
};

// nullptr, with the reason in `why`, when the draw target cannot be made.
std::unique_ptr<World> MakeWorld(const WorldSpec& spec, std::string* why = nullptr);

}  // namespace eng
