// Class-wide instance slots the caller cannot do its part without. An empty
// one is a wiring fault of the scene (the level would stall without a word),
// so it is logged, naming what is missing and who needed it.
//
//   if (GameManager* gm = Needed(GameManager::instance, "GameManager", "Pig")) ...
#pragma once

#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace game {

template <class Slot>
auto Needed(const Slot& slot, std::string_view holder, std::string_view neededBy) {
    auto* h = slot.get();
    if (!h)
        eng::Log::Warn("LEVEL",
                       std::string(neededBy) + ": no " + std::string(holder) +
                           " in the scene (its instance slot is empty); play cannot go on");
    return h;
}

}  // namespace game
