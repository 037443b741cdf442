// Score mode's targets, on the objects of a clue.
//
// Coconut: a user-interface image with a circle collider on the play canvas.
// The first ball that touches it is destroyed and the coconut bursts
// (BurstTarget); 0.8 s later the clue's target (IsLoadClue) takes its whole
// clue away and has the next one placed, any other coconut takes only itself
// away; either way the ball's turn is over. Optionally it gets a ring, or blinks (fades out, lets
// balls pass for 2 s, fades back in: a five-second cycle).
//
// ClueDetector: marks the clue's target with the highlight sprite and pulse.
// DestroyerNewMode: an out-of-field trigger; removes a ball (or anything
// tagged "Pig") and ends the ball's turn.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/slingshot/target.h"

namespace game {

class Coconut : public BurstTarget {
    PLONK_COMPONENT(Coconut)
  public:
    bool IsLoadClue = false;        // the clue's target
    eng::Handle<eng::Object> Clue;  // the clue's root, taken away when the target is hit
    bool IsCreateRing = false;
    bool IsToDoOnOff = false;  // blinks

    void Start() override;
    static void Reflect(eng::TypeBuilder<Coconut>& t);

  protected:
    void OnBallHit(const eng::Collision2D& col) override { BlastPottery(col); }
    void OnBurst() override;

  private:
    void BlastPottery(const eng::Collision2D& col);
};

class ClueDetector : public eng::Component {
    PLONK_COMPONENT(ClueDetector)
  public:
    static eng::Slot<ClueDetector> Instance;

    eng::Handle<eng::Object> Target;  // the coconut with IsLoadClue
    eng::Sprite HighLighCoconutImage;

    void UIRectScaleAnimations(eng::Object& rectToAnimate);

    void Start() override;
    static void Reflect(eng::TypeBuilder<ClueDetector>& t);
};

class DestroyerNewMode : public eng::Component {
    PLONK_COMPONENT(DestroyerNewMode)
  public:
    void OnTriggerEnter2D(const eng::Trigger2D& other) override;
};

}  // namespace game
