// What one run carries across scene loads for the screens that come and go
// with their scenes. Today that is the entry-fee screen's stake, which the
// level pays out and the quit question names after the screen is gone.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace game {

// The class-wide slot, with what the payout needs to outlive the screen.
// Declared as a plain static; its contents are per thread, like eng::Slot's.
class StakeSlot {
  public:
    // Takes the slot if it is empty or its screen no longer exists.
    // `screen` is the entry-fee screen (game/level/start_level_screen.h),
    // with its stakes and its choice.
    bool FillIfEmpty(eng::Component* screen, const std::vector<int>& BetValues, int CurrentIndex);
    eng::Component* get() const { return state_->screen.get(); }
    explicit operator bool() const { return get() != nullptr; }
    // The screen's choice as it last was; 0 when no screen of this run filled
    // the slot (a level started directly pays nothing).
    int Stake() const;
    // Takes the screen's choice, when `from` holds the slot.
    void Update(const eng::Component& from, const std::vector<int>& BetValues, int CurrentIndex);
    void Clear();

  private:
    struct State {
        eng::Handle<eng::Component> screen;
        bool filled = false;
        std::uint64_t world = 0;  // the run the choice belongs to
        std::vector<int> BetValues;
        int CurrentIndex = 0;
    };
    static bool Current(const State& s);

    eng::PerThread<State> state_;
};

struct Session {
    // The stake of the level being played (StartLevelScreen::Instance).
    static StakeSlot EntryFee;
};

}  // namespace game
