#include "game/score/coconut.h"

#include "engine/assets/templates.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "game/common/ui_util.h"
#include "game/score/scoring_game.h"
#include "game/services/sound_manager.h"
#include "game/slingshot/slingshot_core.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<ClueDetector> ClueDetector::Instance;

namespace {
void TurnEnded() {
    if (ScoringGame* g = ScoringGame::instance.get()) g->CurrentGameState = GameState::Playing;
}
}  // namespace

void Coconut::Start() {
    if (IsCreateRing) {
        if (Object* ring = eng::Instantiate("GamePlay/Original", &transform(), false))
            ring->SetName("Ring");
    }
    if (IsToDoOnOff) StartCoroutine(Blink());
}

eng::Routine Coconut::Blink() {
    // Fades out (stops touching), waits, fades back in (touches again from
    // the start of the fade), waits, and again, while the coconut lives.
    Handle<Object> self(&gameObject());
    for (;;) {
        if (Object* o = self.get()) {
            if (eng::Tween* fade = TweenImageColor(*o, {0, 0, 0, 0}, 2)) {
                fade->OnComplete([self] {
                    if (Object* g = self.get())
                        if (auto* c = g->GetComponent<eng::CircleCollider2D>())
                            c->SetEnabled(false);
                });
            }
        }
        co_await eng::Wait(4);
        if (Object* o = self.get()) {
            if (eng::Tween* back = TweenImageColor(*o, {1, 1, 1, 1}, 1)) {
                back->OnStart([self] {
                    if (Object* g = self.get())
                        if (auto* c = g->GetComponent<eng::CircleCollider2D>()) c->SetEnabled(true);
                });
            }
        }
        co_await eng::Wait(1);
    }
}

void Coconut::OnCollisionEnter2D(const eng::Collision2D& col) {
    Object* other = col.gameObject.get();
    if (!other || !col.rigidbody || !other->CompareTag("Bird")) return;
    BlastPottery(col);
}

void Coconut::BlastPottery(const eng::Collision2D& col) {
    if (SoundManager* s = SoundManager::Instance.get()) s->CoconutBlast();
    eng::Destroy(col.gameObject.get());
    // Only one ball is ever in play, but two contacts in one physics step
    // must not start a second burst.
    if (bursting_) return;
    bursting_ = true;
    StartCoroutine(SetParticle());
}

eng::Routine Coconut::SetParticle() {
    if (Object* blast = Spawn("Particles/matki_blast")) {
        blast->transform().SetParent(&transform(), true);
        blast->transform().SetAnchoredPosition3D({0, 0, -1});
        blast->transform().SetLocalScale({1, 1, 1});
    }
    TweenImageColor(gameObject(), {0, 0, 0, 0}, 0.5);
    co_await eng::Wait(0.8);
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
    if (!o || !(o->CompareTag("Bird") || o->CompareTag("Pig"))) return;
    eng::Destroy(o);
    TurnEnded();
}

PLONK_REGISTER(Coconut)
PLONK_REGISTER(ClueDetector)
PLONK_REGISTER(DestroyerNewMode)

}  // namespace game
