#include "game/score/slingshot_score.h"

namespace game {

eng::Slot<SlingShotScore> SlingShotScore::Instance;

void SlingShotScore::Awake() {
    Instance.FillIfEmpty(this);
    InScene.FillIfEmpty(this);
}

void SlingShotScore::Reflect(eng::TypeBuilder<SlingShotScore>& t) {
    ReflectCore(t);
    t.Method("HighLightPigsToDestroy", &SlingShotScore::HighLightPigsToDestroy);
}

PLONK_REGISTER(SlingShotScore)

}  // namespace game
