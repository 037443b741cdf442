/*
 * Turns a ball's collision into a burst that happens once per target, and can make an object fade
 * out and in. Collisions that pass the ball test go to OnBallHit. Burst uses up the ball and
 * starts SetParticle, which ends in OnBurst; Blink loops separately on the object it is given.
 */
#include "game/slingshot/target.h"

#include "game/slingshot/slingshot_core.h"

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "game/common/motion.h"
#include "game/common/ui_util.h"
#include "game/services/sound_manager.h"

namespace game {

using eng::Handle;
using eng::Object;

void BurstTarget::OnCollisionEnter2D(const eng::Collision2D& col) {
    Object* other = col.gameObject.get();
    if (!other || !col.rigidbody || !other->CompareTag("Bird")) return;
    OnBallHit(col);
}

void BurstTarget::Burst(const eng::Collision2D& col) {
    if (SoundManager* s = SoundManager::Instance.get()) s->CoconutBlast();
    // Done ahead of the bursting_ test, so a second ball that reaches a fading target is used up
    // too.
    eng::Destroy(col.gameObject.get());
    // A second ball (or a second contact in one physics step) could touch the
    // target while it fades; it bursts only once.
    if (bursting_) return;
    bursting_ = true;
    Rumble(0.7f, 0.15f);
    StartCoroutine(SetParticle());
}

eng::Routine BurstTarget::SetParticle() {
    if (Object* blast = Spawn("Particles/matki_blast")) {
        blast->transform().SetParent(&transform(), true);
        blast->transform().SetAnchoredPosition3D({0, 0, -1});
        blast->transform().SetLocalScale({1, 1, 1});
    }
    TweenImageColor(gameObject(), {0, 0, 0, 0}, 0.5);
    // Present only if StartHighlightPulse ran on this target; it is a child with its own image.
    if (Object* mark = gameObject().Find(kTargetMark)) mark->SetActive(false);
    // Outlasts the 0.5 s fade, so OnBurst comes about 0.3 s after the target has vanished.
    co_await eng::Wait(0.8);
    OnBurst();
}

eng::Routine BurstTarget::Blink(Handle<Object> target) {
    // One cycle lasts 5 s, with the collider off from about 2 s to 4 s. The handle is looked up
    // again after each wait, since the object may be gone by then.
    for (;;) {
        if (Object* o = target.get()) {
            if (eng::Tween* fade = TweenImageColor(*o, {0, 0, 0, 0}, 2)) {
                fade->OnComplete([target] {
                    if (Object* g = target.get())
                        if (auto* c = g->GetComponent<eng::CircleCollider2D>())
                            c->SetEnabled(false);
                });
            }
        }
        co_await eng::Wait(4);
        if (Object* o = target.get()) {
            if (eng::Tween* back = TweenImageColor(*o, {1, 1, 1, 1}, 1)) {
                back->OnStart([target] {
                    if (Object* g = target.get())
                        if (auto* c = g->GetComponent<eng::CircleCollider2D>()) c->SetEnabled(true);
                });
            }
        }
        co_await eng::Wait(1);
    }
}

}  // namespace game
