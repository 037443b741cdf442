/*
 * Keeps a copy of the entry-fee screen's stakes and choice, so the stake can still be read once
 * the screen is destroyed. A screen takes the slot first, and later updates count only from that
 * holder. The copy is tied to the world it was filled in.
 */
#include "game/services/session.h"

#include "engine/core/world.h"

namespace game {

StakeSlot Session::EntryFee;

bool StakeSlot::Current(const State& s) {
    const eng::World* w = eng::World::Current();
    return s.filled && w && w->uid() == s.world;
}

bool StakeSlot::FillIfEmpty(eng::Component* screen, const std::vector<int>& BetValues,
                            int CurrentIndex) {
    State& s = state_.get();
    if (s.screen) return false;
    s.screen = screen;
    s.filled = screen != nullptr;
    s.world = eng::World::Current() ? eng::World::Current()->uid() : 0;
    // Comes after the screen is set, because Update ignores a component that does not hold the
    // slot.
    if (screen) Update(*screen, BetValues, CurrentIndex);
    return true;
}

void StakeSlot::Update(const eng::Component& from, const std::vector<int>& BetValues,
                       int CurrentIndex) {
    State& s = state_.get();
    if (s.screen.get() != &from) return;
    s.BetValues = BetValues;
    s.CurrentIndex = CurrentIndex;
}

void StakeSlot::Clear() {
    state_.get() = State{};
}

int StakeSlot::Stake() const {
    const State& s = state_.get();
    // With stakes 10, 50 and 100, index 1 gives 50, while -1 or 3 gives 0.
    if (!Current(s) || s.CurrentIndex < 0 || s.CurrentIndex >= static_cast<int>(s.BetValues.size()))
        return 0;
    return s.BetValues[static_cast<std::size_t>(s.CurrentIndex)];
}

}  // namespace game
