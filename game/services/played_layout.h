// A layout played in the level scene in place of a campaign level: the
// workshop's Try and the command line's --play-layout. It is played as a
// replay (no stake, no pay, the campaign does not move on, no stars are
// recorded), and leaving the level goes to `homeScene` instead of the menu.
//
// Kept per thread, like the engine's stores: the verifier's threads play
// the level scene too and must not see the player's layout.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace game {

class PlayedLayout {
  public:
    // The level template tree to build, and where leaving the level goes.
    static void Set(nlohmann::json tree, std::string homeScene);
    static void Clear();
    static bool Active();
    static const nlohmann::json* Tree();
    // The scene to go to on leaving ("Workshop"; empty: the menu).
    static const std::string& HomeScene();
};

// Leaving a play scene for good (home, the quit question's yes): to the
// played layout's home scene, which ends the played layout, else the menu.
void LeaveLevel(eng::World& world);

}  // namespace game
