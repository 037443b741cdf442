/*
 * Settles what a ball's hit on a pot means for the throw, removes the pot afterwards, and moves
 * the hazards around it. A hit enters at BlastPottery, which judges the pot before handing it to
 * Burst; FinishBurst comes later, takes the pot out of the scene and reports it to the
 * GameManager. Rotation and Brick move only their own objects, one by a step each frame, the other
 * by a looping clip.
 */
#include "game/level/pig.h"

#include <memory>

#include "engine/core/animation.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "game/common/ui_util.h"
#include "game/common/wiring.h"
#include "game/level/game_manager.h"
#include "game/level/game_process.h"
#include "game/level/slingshot.h"

namespace game {

using eng::Handle;
using eng::Object;

void Pig::BlastPottery(const eng::Collision2D& col) {
    GameManager* gm = GameManager::instance.get();
    SlingShot* sling = gm ? gm->slingshot.get() : nullptr;
    // The tween the slingshot starts on its chosen pot doubles as the highlight flag. It is read
    // before Burst, so the verdict describes the pot as the ball found it.
    bool highlighted = eng::tweens::IsTweening(gameObject());
    // Set but not cleared here: a plain pot hit first keeps the throw wrong even if the same ball
    // then reaches the glowing one.
    if (gm && !highlighted) gm->WrongShoot = true;
    if (sling) sling->CheckingAllCorrect.push_back(highlighted);
    Burst(col);
}

void Pig::FinishBurst() {
    Object& self = gameObject();
    Handle<Object> me(&self);
    // self is still used below, so this order relies on Destroy not freeing the object at once.
    eng::Destroy(&self);  // the particles go with it
    if (GameProcess* builder = GameProcess::instance.get()) builder->DestroyRing(self);
    if (GameManager* gm = Needed(GameManager::instance, "GameManager", "a bursting pot"))
        gm->PotBurst(me);
}

void Pig::Reflect(eng::TypeBuilder<Pig>& t) {
    t.Field("Health", &Pig::Health)
        .Field("SpriteShownWhenHurt", &Pig::SpriteShownWhenHurt)
        .Field("IsOnOff", &Pig::IsOnOff)
        .Field("IsRing", &Pig::IsRing);
}

void Rotation::Awake() {
    Handle<Rotation> self(this);
    InvokeRepeating(
        [self] {
            if (Rotation* r = self.get()) r->SpeedVariation();
        },
        1.0, 1.0);
}

void Rotation::Update() {
    // Per frame, not per second: the window paces its frames at 60 a second.
    _angle += RotateSpeed;
    transform().SetRotation(_angle);
}

void Rotation::SpeedVariation() {
    // The flag alternates the sign, so the changes cancel in pairs: 5 - 2 = 3, then 3 + 2 = 5,
    // with no drift.
    RotateSpeed += IsReverse ? 2 : -2;
    IsReverse = !IsReverse;
}

void Rotation::Reflect(eng::TypeBuilder<Rotation>& t) {
    t.Property("RotateSpeed", [](const Rotation& r) { return r.RotateSpeed; })
        .Property("IsReverse", [](const Rotation& r) { return r.IsReverse; })
        .Property("_angle", [](const Rotation& r) { return r._angle; });
}

void Brick::Awake() {
    if (IsLeft)
        AnimationPopUpPanel(gameObject());
    else
        AnimationPopUpPanelReverse(gameObject());
}

void Brick::AnimationPopUpPanel(Object& goAnim) {
    Swing(goAnim, 1);
}
void Brick::AnimationPopUpPanelReverse(Object& goAnim) {
    Swing(goAnim, -1);
}

void Brick::Swing(Object& goAnim, float sign) {
    eng::Vec3 p = goAnim.transform().localPosition();
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->name = sign > 0 ? "BrickSwing" : "BrickSwingReverse";
    clip->loop = true;
    // With p.x = 100 and sign 1 the keys run 100, 130, 100, 70, 100. The first and last are equal,
    // so the two-second loop closes without a jump.
    clip->SetCurve(eng::AnimProperty::LocalPositionX, eng::AnimationCurve({{0, p.x},
                                                                           {0.5f, p.x + 30 * sign},
                                                                           {1.0f, p.x},
                                                                           {1.5f, p.x - 30 * sign},
                                                                           {2.0f, p.x}}));
    clip->SetCurve(
        eng::AnimProperty::LocalPositionY,
        eng::AnimationCurve({{0, p.y}, {0.5f, p.y}, {1.0f, p.y}, {1.5f, p.y}, {2.0f, p.y}}));
    auto* player = goAnim.GetComponent<eng::Animation>();
    if (!player) player = goAnim.AddComponent<eng::Animation>();
    player->AddClip(clip, clip->name);
    player->Play(clip->name);
}

void Brick::Reflect(eng::TypeBuilder<Brick>& t) {
    t.Field("IsLeft", &Brick::IsLeft);
}

void Destroyer::OnTriggerEnter2D(const eng::Trigger2D& other) {
    Object* o = other.gameObject.get();
    // Both tags end the turn below; anything else passes through the trigger untouched.
    if (!o || !(o->CompareTag("Bird") || o->CompareTag("Pig"))) return;
    eng::Destroy(o);
    if (GameManager* gm = Needed(GameManager::instance, "GameManager", "the out-of-field trigger"))
        gm->TurnIsOver();
}

PLONK_REGISTER(Pig)
PLONK_REGISTER(Rotation)
PLONK_REGISTER(Brick)
PLONK_REGISTER(Destroyer)

}  // namespace game
