/*
 * Adds the choice of a target pot to the shared slingshot through the core's hooks. OnStarting
 * takes over the controller's pot list, a press while idle asks for a target, and pulling hides
 * the goal line. Bursting pots ask for a target through the same method, which does nothing while
 * one is still highlighted.
 */
#include "game/level/slingshot.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/common/ui_util.h"
#include "game/common/wiring.h"
#include "game/level/game_manager.h"
#include "game/level/game_process.h"
#include "game/services/stack_manager.h"
#include "game/slingshot/target.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<SlingShot> SlingShot::Instance;

void SlingShot::Awake() {
    Instance.FillIfEmpty(this);
    InScene.FillIfEmpty(this);
    StackManager::PlayField.FillIfEmpty(this);
}

void SlingShot::OnStarting() {
    // The list is shared, not copied, so a pot the controller removes can no longer be drawn here.
    // Without a controller an empty list stands in and no pot is ever chosen.
    if (GameManager* gm = Needed(GameManager::instance, "GameManager", "SlingShot"))
        HighLightPigs = gm->Pigs;
    if (!HighLightPigs) HighLightPigs = eng::MakeList<Handle<Object>>();
}

void SlingShot::OnIdlePress() {
    HighLightPigsToDestroy();
}

void SlingShot::OnPulling() {
    if (GameManager* gm = GameManager::instance.get())
        if (auto* label = gm->Result.get()) label->SetActive(false);
}

void SlingShot::HighLightPigsToDestroy() {
    // This test keeps the rule of one glowing pot, since a press and a burst can both ask for a
    // target.
    if (CheckTwenningPlaying()) return;
    if (!HighLightPigs || HighLightPigs->empty()) return;
    int i = eng::Random::Range(0, static_cast<int>(HighLightPigs->size()));
    Handle<Object> pot = (*HighLightPigs)[static_cast<std::size_t>(i)];
    // A pot that left the scene without leaving the list cannot be a target.
    if (!pot) return;
    // Blinking comes on top of the pulse below; without a builder the pot just pulses.
    if (GameProcess* builder = GameProcess::instance.get()) {
        auto& onOff = *builder->OnOffPig;
        if (std::find(onOff.begin(), onOff.end(), pot) != onOff.end())
            StartCoroutine(SetOnOff(pot));
    }
    UIRectScaleAnimations(*pot);
    SetSprite(pot.get(), HighLighCoconut);
    // Now that a pot glows, the goal line says which to break.
    if (GameManager* gm = GameManager::instance.get())
        SetText(gm->Result.get(), eng::Tx("Break the glowing pot!"));
}

eng::Routine SlingShot::SetOnOff(Handle<Object> goanim) {
    // The pot blinks while the slingshot lives.
    return BurstTarget::Blink(goanim);
}

void SlingShot::Reflect(eng::TypeBuilder<SlingShot>& t) {
    ReflectCore(t);
    t.Method("HighLightPigsToDestroy", &SlingShot::HighLightPigsToDestroy);
}

PLONK_REGISTER(SlingShot)

}  // namespace game
