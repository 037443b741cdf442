// What the targets of both modes share (Pig in a level, Coconut in score
// mode): the first ball that touches one is destroyed with the burst sound,
// and the target bursts once: the blast particles, a 0.5 s fade, and 0.8 s
// after the hit the target's own ending (OnBurst). A later ball that touches
// it while it fades is destroyed too, but starts no second burst.
//
// Blink is the on/off cycle of a blinking target, run by whoever owns it
// (the level's slingshot while the pot is its target, a coconut itself).
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class BurstTarget : public eng::Component {
  public:
    // A ball has touched it; it is bursting.
    bool Bursting() const { return bursting_; }

    // A contact with a ball (a body tagged "Bird") calls OnBallHit.
    void OnCollisionEnter2D(const eng::Collision2D& col) override;

    // Fades `target` out (it stops touching), waits, fades it back in (it
    // touches again from the start of the fade), waits, and again, for as
    // long as the routine's owner lives: a five-second cycle.
    static eng::Routine Blink(eng::Handle<eng::Object> target);

  protected:
    // The target's reaction to a ball; it calls Burst, before or after its
    // own bookkeeping.
    virtual void OnBallHit(const eng::Collision2D& col) = 0;
    // The sound, the ball destroyed, and the burst the first time.
    void Burst(const eng::Collision2D& col);
    // 0.8 s after the first hit: the target takes itself (or its clue) away.
    virtual void OnBurst() = 0;

  private:
    eng::Routine SetParticle();
    bool bursting_ = false;
};

}  // namespace game
