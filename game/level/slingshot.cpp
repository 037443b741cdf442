#include "game/level/slingshot.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "game/common/ui_util.h"
#include "game/common/wiring.h"
#include "game/level/game_manager.h"
#include "game/level/game_process.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<SlingShot> SlingShot::Instance;

void SlingShot::Awake() {
    Instance.FillIfEmpty(this);
    InScene.FillIfEmpty(this);
}

void SlingShot::OnStarting() {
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
    if (CheckTwenningPlaying()) return;
    if (!HighLightPigs || HighLightPigs->empty()) return;
    int i = eng::Random::Range(0, static_cast<int>(HighLightPigs->size()));
    Handle<Object> pot = (*HighLightPigs)[static_cast<std::size_t>(i)];
    // A pot that left the scene without leaving the list cannot be a target.
    if (!pot) return;
    if (GameProcess* builder = GameProcess::instance.get()) {
        auto& onOff = *builder->OnOffPig;
        if (std::find(onOff.begin(), onOff.end(), pot) != onOff.end())
            StartCoroutine(SetOnOff(pot));
    }
    UIRectScaleAnimations(*pot);
    SetSprite(pot.get(), HighLighCoconut);
    // Now that a pot glows, the goal line says which to break.
    if (GameManager* gm = GameManager::instance.get())
        SetText(gm->Result.get(), "Break the glowing pot!");
}

eng::Routine SlingShot::SetOnOff(Handle<Object> goanim) {
    // Fades out (the pot stops touching), waits, fades back in (it touches
    // again from the start of the fade), waits, and again, while the
    // slingshot lives.
    for (;;) {
        if (Object* o = goanim.get()) {
            if (eng::Tween* fade = TweenImageColor(*o, {0, 0, 0, 0}, 2)) {
                fade->OnComplete([goanim] {
                    if (Object* g = goanim.get())
                        if (auto* c = g->GetComponent<eng::CircleCollider2D>())
                            c->SetEnabled(false);
                });
            }
        }
        co_await eng::Wait(4);
        if (Object* o = goanim.get()) {
            if (eng::Tween* back = TweenImageColor(*o, {1, 1, 1, 1}, 1)) {
                back->OnStart([goanim] {
                    if (Object* g = goanim.get())
                        if (auto* c = g->GetComponent<eng::CircleCollider2D>()) c->SetEnabled(true);
                });
            }
        }
        co_await eng::Wait(1);
    }
}

void SlingShot::Reflect(eng::TypeBuilder<SlingShot>& t) {
    ReflectCore(t);
    t.Method("HighLightPigsToDestroy", &SlingShot::HighLightPigsToDestroy);
}

PLONK_REGISTER(SlingShot)

}  // namespace game
