/*
 * Drives three frame-by-frame animations that share no state with each other. The burst gives each
 * child a velocity and a spin once in Start and integrates them in Update, so changing speed, spin
 * or spread later has no effect, while gravity and lifetime are read every frame. The sparkle gets
 * its size and alpha from its age. The pull hint hands its motion to a looping tween or, when tied
 * to a ball, places hand and arrow itself each frame.
 */
#include "game/common/effects.h"

#include <cmath>

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/common/motion.h"

namespace game {

using eng::Object;

void ShardBurst::Start() {
    ScreenShake::Kick();  // every burst jolts the picture a little
    // Spread evenly, upward-biased; no randomness so runs replay exactly.
    int n = transform().childCount();
    for (int i = 0; i < n; ++i) {
        Object& child = transform().GetChild(i)->gameObject();
        // The angle runs evenly from 90 - spread / 2 to 90 + spread / 2: three shards at a spread
        // of 140 fly at 20, 90 and 160 degrees. A lone shard takes the middle, straight up, which
        // also avoids dividing by n - 1 = 0.
        float a = (90.0f - spread / 2 +
                   spread * (n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f)) *
                  eng::kDeg2Rad;
        // (i * 7) % 5 runs 0, 2, 4, 1, 3, so neighbours get unequal speeds between 0.75 and 1.0 of
        // `speed`: at 260 these are 195, 227.5, 260, 211.25 and 243.75, then the row repeats.
        float s = speed * (0.75f + 0.25f * static_cast<float>((i * 7) % 5) / 4.0f);
        shards_.push_back({child.handle(),
                           {std::cos(a) * s, std::sin(a) * s},
                           (i % 2 ? spin : -spin) * (0.6f + 0.1f * static_cast<float>(i % 4))});
    }
}

void ShardBurst::Update() {
    float dt = static_cast<float>(eng::DeltaTime());
    age_ += dt;
    float fade = std::max(0.0f, 1.0f - age_ / lifetime);
    for (auto& s : shards_) {
        // A shard may be destroyed before the burst ends; its handle then gives null and the rest
        // fly on.
        Object* o = s.object.get();
        if (!o) continue;
        s.velocity.y -= gravity * dt;
        auto& t = o->transform();
        t.SetAnchoredPosition(t.anchoredPosition() + s.velocity * dt);
        t.SetLocalRotation(t.localRotation() + s.spin * dt);
        if (auto* image = o->GetComponent<eng::Image>()) image->color.a = fade;
    }
    if (age_ >= lifetime) eng::Destroy(&gameObject());
}

void ShardBurst::Reflect(eng::TypeBuilder<ShardBurst>& t) {
    t.Field("speed", &ShardBurst::speed)
        .Field("gravity", &ShardBurst::gravity)
        .Field("spin", &ShardBurst::spin)
        .Field("lifetime", &ShardBurst::lifetime)
        .Field("spread", &ShardBurst::spread);
}

void Twinkle::Update() {
    float dt = static_cast<float>(eng::DeltaTime());
    age_ += dt;
    float k = std::min(1.0f, age_ / lifetime);
    // With two pulses the scale peaks at 1.1 a quarter of the way through, sinks to 0.1 at three
    // quarters and ends at 0.6.
    float s = 0.6f + 0.5f * std::sin(k * pulses * eng::kPi);
    transform().SetLocalScale({s, s, 1});
    transform().SetLocalRotation(transform().localRotation() + turn * dt);
    if (auto* image = GetComponent<eng::Image>()) image->color.a = 1.0f - k * k;
    if (autoDestroy && age_ >= lifetime) eng::Destroy(&gameObject());
}

void Twinkle::Reflect(eng::TypeBuilder<Twinkle>& t) {
    t.Field("lifetime", &Twinkle::lifetime)
        .Field("pulses", &Twinkle::pulses)
        .Field("turn", &Twinkle::turn)
        .Field("autoDestroy", &Twinkle::autoDestroy);
}

namespace {
constexpr float kHintSeconds = 1.1f;  // one pull of the hand
// The arrow's own drawing runs from its top right to its bottom left.
constexpr float kArrowDrawnAngle = -135;
constexpr float kArrowAhead = 70;         // canvas units past the pull's end
constexpr eng::Vec2 kFingertip{-14, 38};  // from the hand picture's middle
}  // namespace

void DragHint::Start() {
    if (onBall) {
        FollowBall();
        return;
    }
    if (Object* h = hand.get()) {
        eng::Vec2 from = h->transform().anchoredPosition();
        eng::tweens::AnchorPos(*h, from + pull, kHintSeconds)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1);
    }
}

void DragHint::FollowBall() {
    Object* h = hand.get();
    eng::Camera* cam = eng::Camera::main();
    eng::Transform* parent = h ? h->transform().parent() : nullptr;
    eng::Canvas* canvas = parent ? eng::Canvas::Of(*parent) : nullptr;
    if (!h || !cam || !canvas) return;
    // Worked out anew on each call, as the camera, the window or the canvas may have changed:
    // world to screen through the camera, then back into the parent's own units.
    eng::Affine toLocal = canvas->LocalToScreen(*parent).Inverse();
    auto local = [&](eng::Vec2 world) {
        return toLocal.Apply(cam->WorldToScreenPoint({world.x, world.y, 0}).xy());
    };
    eng::Vec2 from = local(ball), to = local(ball + worldPull);
    // Out along the pull and back to the start, easing at both ends.
    float k = 0.5f - 0.5f * std::cos(phase_ / kHintSeconds * eng::kPi);
    // The fingertip, not the middle of the picture, touches the ball.
    eng::Vec2 at = from + (to - from) * k - kFingertip;
    h->transform().SetAnchoredPosition(at);
    if (Object* a = arrow.get()) {
        eng::Vec2 d = to - from;
        float length = d.Length();
        float angle = std::atan2(d.y, d.x) * eng::kRad2Deg;
        // Just past the end of the pull, pointing the way the hand goes.
        eng::Vec2 ahead = length > 0 ? d / length : eng::Vec2{-1, 0};
        a->transform().SetAnchoredPosition(to + ahead * kArrowAhead);
        // A pull to the bottom left (-135) needs no turn; one straight to the left (180) turns the
        // drawing by 315.
        a->transform().SetLocalRotation(angle - kArrowDrawnAngle);
    }
}

void DragHint::Update() {
    // Gone with the first pull, whichever device makes it.
    using eng::Controls;
    if (eng::Input::GetMouseButtonDown(0) || Controls::LeftStick().Length() > 0 ||
        Controls::DirectionKeys().Length() > 0) {
        eng::Destroy(&gameObject());
        return;
    }
    if (onBall) {
        // Wrapped at 2.2 s, one full trip out and back, where the cosine is at its start again, so
        // the hand does not jump.
        phase_ = std::fmod(phase_ + static_cast<float>(eng::DeltaTime()), 2 * kHintSeconds);
        FollowBall();
    }
}

void DragHint::Reflect(eng::TypeBuilder<DragHint>& t) {
    t.Field("hand", &DragHint::hand)
        .Field("pull", &DragHint::pull)
        .Field("onBall", &DragHint::onBall)
        .Field("ball", &DragHint::ball)
        .Field("worldPull", &DragHint::worldPull)
        .Field("arrow", &DragHint::arrow);
}

PLONK_REGISTER(ShardBurst)
PLONK_REGISTER(Twinkle)
PLONK_REGISTER(DragHint)

}  // namespace game
