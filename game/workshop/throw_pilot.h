// Plays a proof's resting-ball throw back in the level scene, with the
// pointer, as the prover threw it: the same target choices, and for each
// throw a press on the waiting ball `wait` frames after it is ready, a pull
// to the pull point held for `hold` frames, and the release. It lives
// across the scene load into the level and removes itself when the throws
// are done or the level scene is gone.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/workshop/prover.h"

namespace game::workshop {

class ThrowPilot : public eng::Component {
    PLONK_COMPONENT(ThrowPilot)
  public:
    int throwsLeft = 0;  // read by tests

    void Fly(const ProofFault& fault);
    void Update() override;
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<ThrowPilot>& t);

  private:
    enum class Phase { Ready, Waiting, Pulling, Holding, Done };
    ProofFault fault_;
    std::size_t next_ = 0;
    Phase phase_ = Phase::Ready;
    int count_ = 0;
    bool seenLevel_ = false;
};

// Makes a pilot that survives the coming scene load and flies `fault`.
void StartThrowReplay(const ProofFault& fault);

}  // namespace game::workshop
