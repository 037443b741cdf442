/*
 * Holds one layout tree and its home scene per thread; the tree's presence alone says whether a
 * layout is being played, and leaving the level empties both.
 */
#include "game/services/played_layout.h"

#include "engine/core/per_thread.h"
#include "engine/core/world.h"
#include "game/common/defs.h"

namespace game {
namespace {
struct State {
    std::optional<nlohmann::json> tree;
    std::string home;
};
eng::PerThread<State> g_state;
State& Current() {
    return *g_state;
}
}  // namespace

void PlayedLayout::Set(nlohmann::json tree, std::string homeScene) {
    Current().tree = std::move(tree);
    Current().home = std::move(homeScene);
}

void PlayedLayout::Clear() {
    Current() = {};
}

bool PlayedLayout::Active() {
    return Current().tree.has_value();
}

// The pointer leads into this thread's state, so it is good only until the next Set or Clear.
const nlohmann::json* PlayedLayout::Tree() {
    return Current().tree ? &*Current().tree : nullptr;
}

const std::string& PlayedLayout::HomeScene() {
    return Current().home;
}

void LeaveLevel(eng::World& world) {
    // Copied by value because Clear resets the string that HomeScene refers to.
    std::string home = PlayedLayout::Active() ? PlayedLayout::HomeScene() : std::string();
    PlayedLayout::Clear();
    if (home.empty())
        world.LoadScene(SceneIndex::Menu);
    else
        world.LoadScene(home);
}

}  // namespace game
