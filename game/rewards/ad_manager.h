// The advertising facade's slot. The facade arrives with the ad network
// layer; until an object fills the slot, the calls through it do nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class AdManager : public eng::Component {
    PLONK_COMPONENT(AdManager)
  public:
    static thread_local eng::Slot<AdManager> instance;
    // Shows an interstitial if one is loaded, and asks for the next.
    void ShowInterstitial() {}
};

}  // namespace game
