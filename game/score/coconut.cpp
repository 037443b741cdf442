/*
 * Runs score mode's targets and ends the ball's turn through ScoringGame. A ball's hit goes from
 * BlastPottery to the base class's Burst, and OnBurst then clears the coconut or its whole clue. A
 * ball that reaches the out-of-field trigger takes the shorter way, removed with its turn ended at
 * once. With no ScoringGame in its slot, objects are still removed but no turn is ended.
 */
#include "game/score/coconut.h"

#include "engine/assets/templates.h"
#include "engine/core/world.h"
#include "game/common/ui_util.h"
#include "game/score/scoring_game.h"
#include "game/slingshot/slingshot_core.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<ClueDetector> ClueDetector::Instance;

namespace {
void TurnEnded() {
    if (ScoringGame* g = ScoringGame::instance.get()) g->TurnIsOver();
}
}  // namespace

void Coconut::Start() {
    if (IsCreateRing) {
        if (Object* ring = eng::Instantiate("GamePlay/Original", &transform(), false))
            ring->SetName("Ring");
    }
    if (IsToDoOnOff) StartCoroutine(Blink(Handle<Object>(&gameObject())));
}

void Coconut::BlastPottery(const eng::Collision2D& col) {
    Burst(col);
}

// After either Destroy the code uses no member of this coconut, just the ScoringGame slot, so it
// does not depend on when the object really goes. The next clue is requested before the turn ends.
void Coconut::OnBurst() {
    if (IsLoadClue) {
        eng::Destroy(Clue.get());
        if (ScoringGame* g = ScoringGame::instance.get()) g->LoadClue();
    } else {
        eng::Destroy(&gameObject());
    }
    TurnEnded();
}

void Coconut::Reflect(eng::TypeBuilder<Coconut>& t) {
    t.Field("IsLoadClue", &Coconut::IsLoadClue)
        .Field("Clue", &Coconut::Clue)
        .Field("IsCreateRing", &Coconut::IsCreateRing)
        .Field("IsToDoOnOff", &Coconut::IsToDoOnOff)
        .Property("Bursting", [](const Coconut& c) { return c.Bursting(); });
}

void ClueDetector::Start() {
    // Filled before the target test, so the detector can be found even when it has nothing to
    // highlight.
    Instance.FillIfEmpty(this);
    Object* target = Target.get();
    if (!target) return;
    UIRectScaleAnimations(*target);
    SetSprite(target, HighLighCoconutImage);
}

void ClueDetector::UIRectScaleAnimations(Object& rectToAnimate) {
    StartHighlightPulse(rectToAnimate);
}

void ClueDetector::Reflect(eng::TypeBuilder<ClueDetector>& t) {
    t.Field("Target", &ClueDetector::Target)
        .Field("HighLighCoconutImage", &ClueDetector::HighLighCoconutImage);
}

void DestroyerNewMode::OnTriggerEnter2D(const eng::Trigger2D& other) {
    Object* o = other.gameObject.get();
    // Other objects pass through without costing a turn; the handle may also be empty by the time
    // the trigger is handled.
    if (!o || !(o->CompareTag("Bird") || o->CompareTag("Pig"))) return;
    eng::Destroy(o);
    TurnEnded();
}

PLONK_REGISTER(Coconut)
PLONK_REGISTER(ClueDetector)
PLONK_REGISTER(DestroyerNewMode)

}  // namespace game
