/*
 * Makes score mode's slingshot findable, through its own slot, the shared InScene slot and
 * StackManager's PlayField, and leaves pull and throw to SlingshotCore.
 */
#include "game/score/slingshot_score.h"

#include "game/services/stack_manager.h"

namespace game {

eng::Slot<SlingShotScore> SlingShotScore::Instance;

void SlingShotScore::Awake() {
    Instance.FillIfEmpty(this);
    InScene.FillIfEmpty(this);
    StackManager::PlayField.FillIfEmpty(this);
}

void SlingShotScore::Reflect(eng::TypeBuilder<SlingShotScore>& t) {
    ReflectCore(t);
    t.Method("HighLightPigsToDestroy", &SlingShotScore::HighLightPigsToDestroy);
}

PLONK_REGISTER(SlingShotScore)

}  // namespace game
