#include "game/slingshot/slingshot_core.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/input/controls.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/common/assist.h"
#include "game/common/bird.h"
#include "game/common/motion.h"
#include "game/services/sound_manager.h"

namespace game {

using eng::Handle;
using eng::Object;
using eng::Vec2;
using eng::Vec3;

eng::Slot<SlingshotCore> SlingshotCore::InScene;

namespace {
constexpr float kReach = 1.2f;          // the ball never goes farther from the band centre
constexpr float kThrowDistance = 1.0f;  // a release beyond this throws
constexpr int kDots = 4;
// The keyboard's pull moves per frame held: the reach in 48 frames, or a
// tenth of that with Shift.
constexpr float kKeyStep = kReach / 48;
constexpr float kFineKeyStep = kKeyStep / 10;
// The look of a pull that throws: from orange just past the throw distance
// to red at the reach, the bands thinning as they stretch.
constexpr eng::Color kTautFrom{0.96f, 0.58f, 0.12f, 1};
constexpr eng::Color kTautTo{0.86f, 0.14f, 0.10f, 1};
constexpr float kTautWidthFrom = 0.85f, kTautWidthTo = 0.6f;  // of the rest width
constexpr float kDimDots = 0.4f;  // the aim dots' alpha while a release would not throw
constexpr int kCreaks = 4;

eng::Color Mix(eng::Color a, eng::Color b, float t) {
    return {eng::Lerp(a.r, b.r, t), eng::Lerp(a.g, b.g, t), eng::Lerp(a.b, b.b, t),
            eng::Lerp(a.a, b.a, t)};
}

}  // namespace

void SlingshotCore::Start() {
    OnStarting();
    for (auto* band :
         {SlingshotLineRenderer1.get(), SlingshotLineRenderer2.get(), TrajectoryLineRenderer.get()})
        if (band) band->sortingLayerName = "Foreground";
    slingshotState = SlingshotState::Idle;
    Object* left = LeftSlingshotOrigin.get();
    Object* right = RightSlingshotOrigin.get();
    if (!left || !right) {
        eng::Log::Warn("SLINGSHOT", "fork points are not set");
        return;
    }
    Vec3 l = left->transform().position();
    Vec3 r = right->transform().position();
    if (auto* b1 = SlingshotLineRenderer1.get()) {
        b1->SetPosition(0, l);
        restWidth_ = b1->width;
        restColor_ = b1->color;
    }
    if (auto* b2 = SlingshotLineRenderer2.get()) b2->SetPosition(0, r);
    SlingshotMiddleVector = {(l.x + r.x) / 2, (l.y + r.y) / 2, 0};
}

Vec3 SlingshotCore::PointerWorld() const {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return {};
    Vec3 q = cam->ScreenToWorldPoint(eng::Input::mousePosition());
    q.z = 0;
    return q;
}

bool SlingshotCore::PointerOverScreenUi() const {
    // A pop-up's dim layer, or a button, takes the press; the ball under it
    // must not start a pull.
    eng::Graphic* hit = eng::UiSystem::Raycast(eng::Input::mousePosition());
    eng::Canvas* canvas = hit ? eng::Canvas::Of(hit->transform()) : nullptr;
    // Graphics on a canvas that is not an overlay let the press through to the ball.
    return canvas && canvas->IsOverlay();
}

bool SlingshotCore::BallCoveredByUi() const {
    Object* bird = BirdToThrow.get();
    eng::Camera* cam = eng::Camera::main();
    // With no ball or no camera the answer is "covered", which keeps Update from starting a pull
    // by pad or keys.
    if (!bird || !cam) return true;
    eng::Graphic* hit =
        eng::UiSystem::Raycast(cam->WorldToScreenPoint(bird->transform().position()).xy());
    eng::Canvas* canvas = hit ? eng::Canvas::Of(hit->transform()) : nullptr;
    return canvas && canvas->IsOverlay();
}

bool SlingshotCore::IdleControls() {
    bool stick = eng::Controls::LeftStick().Length() > 0;
    bool keys = eng::Controls::DirectionKeys().Length() > 0;
    if (!stick && !keys) return false;
    // As a press does, the first lean asks for a target.
    OnIdlePress();
    pullBy_ = stick ? PullBy::Stick : PullBy::Keys;
    letGo_ = false;
    pullHides_ = eng::Platform::timesHidden();
    slingshotState = SlingshotState::UserPulling;
    return true;
}

bool SlingshotCore::PullingControls() {
    // False hands the frame back to Update, which then looks at the mouse button. Pad and key
    // pulls return true on every path; otherwise the mouse button being up would release them at
    // once.
    if (pullBy_ == PullBy::Pointer) return false;
    // Letting go is remembered, because an unthrown ball leaves the state at pulling until its
    // return tween ends. The release is repeated each frame until InitializeBird clears the flag.
    if (letGo_ || eng::Controls::SubmitDown()) {
        letGo_ = true;
        ReleaseStep();
        return true;
    }
    Object* bird = BirdToThrow.get();
    if (!bird) return true;
    Vec3 c = SlingshotMiddleVector;
    if (pullBy_ == PullBy::Stick) {
        Vec2 lean = eng::Controls::LeftStick();
        if (lean.Length() > 0) {
            // The lean gives an absolute pull point: half travel lies 0.6 units from the centre,
            // and a throw needs more than about 0.83 of the travel. The sign change makes a
            // positive lean.y pull downward.
            PullTo(c + Vec3{lean.x, -lean.y, 0} * kReach);
        } else if (bird->transform().position() != c) {
            // At the centre the force is zero and atan2(0, 0) is 0, so the angle test in PullTo
            // accepts the point and the ball is moved there. The next frame can then take the
            // release branch.
            PullTo(c);  // let back to rest: to the centre, then it slides back
        } else {
            letGo_ = true;
            ReleaseStep();
        }
        return true;
    }
    // Unlike the stick, keys that are let up leave the ball where it is; the pull ends with the
    // submit button.
    Vec2 dir = eng::Controls::DirectionKeys();
    if (dir.Length() > 0) {
        float step = eng::Controls::ShiftHeld() ? kFineKeyStep : kKeyStep;
        PullTo(bird->transform().position() + Vec3{dir.x, dir.y, 0} * step);
    } else {
        DisplaySlingshotLineRenderers();
    }
    return true;
}

void SlingshotCore::Update() {
    // The pad and the keys pull unless something of the interface lies over
    // the ball. Pointer players skip the look under the ball.
    // Nor while Tab has taken the focus to a button on screen.
    bool onButton = eng::FocusSystem::Focused() != nullptr;
    bool controls =
        eng::Controls::LastDevice() != eng::InputDevice::Pointer && !onButton && !BallCoveredByUi();
    switch (slingshotState) {
        case SlingshotState::Idle: {
            InitializeBird();
            DisplaySlingshotLineRenderers();
            if (controls && !eng::Input::GetMouseButtonDown(0) && IdleControls()) break;
            if (!eng::Input::GetMouseButtonDown(0)) break;
            OnIdlePress();
            Object* bird = BirdToThrow.get();
            if (!bird || PointerOverScreenUi()) break;
            eng::Collider2D* hit = eng::Physics2D::OverlapPoint(PointerWorld().xy());
            if (hit && hit == bird->GetComponent<eng::CircleCollider2D>()) {
                pullBy_ = TapToPull() ? PullBy::Tap : PullBy::Pointer;
                tapArmed_ = false;
                pullHides_ = eng::Platform::timesHidden();
                slingshotState = SlingshotState::UserPulling;
            }
            break;
        }
        case SlingshotState::UserPulling:
            DisplaySlingshotLineRenderers();
            OnPulling();
            // Gone out of sight mid-pull: the ball slides back, whatever
            // pulled it (the pointer's release never came, keys stay down).
            if (eng::Platform::timesHidden() != pullHides_) {
                ReleaseStep();
                break;
            }
            if (onButton && pullBy_ != PullBy::Pointer) break;  // held where it is
            if (pullBy_ == PullBy::Tap) {
                TapControls();
                break;
            }
            if (PullingControls()) break;
            if (eng::Input::GetMouseButton(0))
                PullStep();
            else
                ReleaseStep();
            break;
        case SlingshotState::BirdFlying:
            break;
    }
}

void SlingshotCore::TapControls() {
    if (letGo_) {
        ReleaseStep();
        return;
    }
    // The press that took the ball must come up before a tap can let go.
    if (!eng::Input::GetMouseButton(0)) {
        tapArmed_ = true;
    } else if (tapArmed_ && eng::Input::GetMouseButtonDown(0)) {
        PullStep();
        letGo_ = true;
        ReleaseStep();
        return;
    }
    PullStep();
}

void SlingshotCore::PullStep() {
    PullTo(PointerWorld());
}

void SlingshotCore::PullTo(Vec3 q) {
    Object* bird = BirdToThrow.get();
    if (!bird) return;
    Vec3 c = SlingshotMiddleVector;
    // A point past the reach is brought back along its own line from the centre: 3 units to the
    // left becomes 1.2 units to the left.
    Vec3 p = eng::Distance(q, c) > kReach ? c + (q - c).Normalized() * kReach : q;
    // The force points from the ball back to the centre. A pull 0.8 left and 0.6 down gives (4.8,
    // 3.6) at the default ThrowSpeed, about 37 degrees. A point above the centre gives a negative
    // angle, and the ball stays at the last place accepted.
    Vec2 force = GetForceFrom(p, c);
    float angle = std::atan2(force.y, force.x) * eng::kRad2Deg;
    // Only pulls that do not lie above the band centre are taken.
    if (angle >= 0 && angle <= 180) {
        bird->transform().SetPosition({p.x, p.y, 0});
        float mass = 1;
        // Mass affects the aim dots alone; ThrowBird sets the velocity directly.
        if (auto* body = bird->GetComponent<eng::Rigidbody2D>()) mass = body->mass;
        setTrajectoryPoints(bird->transform().position(), Vec3{force.x, force.y, 0} / mass);
    }
    DisplaySlingshotLineRenderers();
}

void SlingshotCore::ReleaseStep() {
    SetTrajectoryLineRenderesActive(false);
    Object* bird = BirdToThrow.get();
    if (!bird) return;
    float d = eng::Distance(SlingshotMiddleVector, bird->transform().position());
    // A pull the player left by going away is not a throw.
    if (d > kThrowDistance && eng::Platform::timesHidden() == pullHides_) {
        SetSlingshotLineRenderersActive(false);
        slingshotState = SlingshotState::BirdFlying;
        ThrowBird(d);
        return;
    }
    HideDots();
    if (!slackCued_) {
        slackCued_ = true;
        if (SoundManager* sound = SoundManager::Instance.get()) sound->SlackRelease();
    }
    Object* wait = BirdWaitPosition.get();
    if (!wait) return;
    // Until the first of these return tweens ends the state stays pulling, so
    // every frame with the button up starts one more from where the ball is.
    Handle<SlingshotCore> self(this);
    eng::tweens::Move(*bird, wait->transform().position(), d / 10).OnComplete([self] {
        if (SlingshotCore* s = self.get()) s->InitializeBird();
    });
}

void SlingshotCore::ThrowBird(float distance) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->BallGoingAway();
    Rumble(0.4f, 0.12f);
    Object* bird = BirdToThrow.get();
    if (!bird) return;
    // The vector is as long as the pull and is multiplied by the distance again below, so speed
    // grows with the square of the pull: 14 at 1.0 unit and about 20.2 at 1.2.
    Vec3 d = SlingshotMiddleVector - bird->transform().position();
    if (auto* b = bird->GetComponent<Bird>()) b->OnThrow();
    if (auto* body = bird->GetComponent<eng::Rigidbody2D>())
        body->SetVelocity(Vec2{d.x, d.y} * power * distance);
    HideDots();
    BirdThrown.Raise(this);
}

void SlingshotCore::InitializeBird() {
    Object* bird = BirdToThrow.get();
    Object* wait = BirdWaitPosition.get();
    if (bird && wait) bird->transform().SetPosition(wait->transform().position());
    slingshotState = SlingshotState::Idle;
    letGo_ = false;
    creakStep_ = 0;
    slackCued_ = false;
    SetSlingshotLineRenderersActive(true);
}

void SlingshotCore::DisplaySlingshotLineRenderers() {
    Object* bird = BirdToThrow.get();
    if (!bird) return;
    Vec3 p = bird->transform().position();
    if (auto* b1 = SlingshotLineRenderer1.get()) b1->SetPosition(1, p);
    if (auto* b2 = SlingshotLineRenderer2.get()) b2->SetPosition(1, p);
    ShowPull();
}

int SlingshotCore::PullSteps(float d) const {
    // The first step is the throw distance itself (a release there would
    // throw), the last the reach.
    if (!(d > kThrowDistance)) return 0;
    float range = kReach - kThrowDistance;
    int steps =
        1 + static_cast<int>(std::floor((d - kThrowDistance) / range * (kCreaks - 1) + 1e-3f));
    return std::min(steps, kCreaks);
}

void SlingshotCore::ShowPull() {
    Object* bird = BirdToThrow.get();
    if (!bird || restWidth_ <= 0) return;
    float d = eng::Distance(SlingshotMiddleVector, bird->transform().position());
    bool throws = d > kThrowDistance;
    float t = std::clamp((d - kThrowDistance) / (kReach - kThrowDistance), 0.0f, 1.0f);
    for (auto* band : {SlingshotLineRenderer1.get(), SlingshotLineRenderer2.get()}) {
        if (!band) continue;
        band->color = throws ? Mix(kTautFrom, kTautTo, t) : restColor_;
        band->width = throws ? restWidth_ * eng::Lerp(kTautWidthFrom, kTautWidthTo, t) : restWidth_;
    }
    int n = std::min<int>(kDots, static_cast<int>(temp.size()));
    for (int k = 0; k < n; ++k)
        if (Object* dot = temp[static_cast<std::size_t>(k)].get())
            if (auto* r = dot->GetComponent<eng::SpriteRenderer>())
                r->color.a = throws ? 1 : kDimDots;
    if (slingshotState != SlingshotState::UserPulling) return;
    int steps = PullSteps(d);
    if (steps > creakStep_)
        if (SoundManager* sound = SoundManager::Instance.get()) sound->Creak(steps);
    creakStep_ = steps;
}

void SlingshotCore::SetSlingshotLineRenderersActive(bool active) {
    if (auto* b1 = SlingshotLineRenderer1.get()) b1->SetEnabled(active);
    if (auto* b2 = SlingshotLineRenderer2.get()) b2->SetEnabled(active);
}

void SlingshotCore::SetTrajectoryLineRenderesActive(bool active) {
    if (auto* t = TrajectoryLineRenderer.get()) t->SetEnabled(active);
}

Vec2 SlingshotCore::GetForceFrom(Vec3 fromPos, Vec3 toPos) const {
    return (toPos.xy() - fromPos.xy()) * ThrowSpeed;
}

void SlingshotCore::setTrajectoryPoints(Vec3 pStartPosition, Vec3 pVelocity) {
    float speed = std::sqrt(pVelocity.x * pVelocity.x + pVelocity.y * pVelocity.y);
    float angle = std::atan2(pVelocity.y, pVelocity.x);
    float g = eng::Physics2D::gravity().Length();
    int n = std::min<int>(kDots, static_cast<int>(temp.size()));
    for (int k = 0; k < n; ++k) {
        Object* dot = temp[static_cast<std::size_t>(k)].get();
        if (!dot) continue;
        // Dot k stands for the time 0.1 * (k + 1): at a speed of 5 the dots lie 0.5 units apart
        // along the throw direction, each turned to the slope the velocity has at that time.
        float t = 0.1f * static_cast<float>(k + 1);
        dot->SetActive(true);
        dot->transform().SetPosition({pStartPosition.x + speed * t * std::cos(angle),
                                      pStartPosition.y + speed * t * std::sin(angle), 0});
        dot->transform().SetRotation(std::atan2(pVelocity.y - t * g, pVelocity.x) * eng::kRad2Deg);
    }
}

void SlingshotCore::HideDots() {
    for (auto& dot : temp)
        if (Object* o = dot.get()) o->SetActive(false);
}

// One live pot with a running tween is enough; an empty handle or a null list counts as not
// tweening.
bool SlingshotCore::CheckTwenningPlaying() const {
    if (!HighLightPigs) return false;
    for (auto& pot : *HighLightPigs)
        if (Object* o = pot.get(); o && eng::tweens::IsTweening(*o)) return true;
    return false;
}

void SlingshotCore::UIRectScaleAnimations(Object& rectToAnimate) {
    StartHighlightPulse(rectToAnimate);
}

void StartHighlightPulse(Object& rectToAnimate) {
    Vec3 s = rectToAnimate.transform().localScale();
    eng::tweens::Scale(rectToAnimate, s, 0.8).SetLoops(-1);
    // A ring with four ticks tells the target by its shape, not by its glow
    // alone: for every eye, and still when the pulse is off.
    if (!rectToAnimate.Find(kTargetMark)) {
        Object& mark = eng::CurrentWorld().CreateObject(kTargetMark, &rectToAnimate.transform());
        mark.transform().MakeRect();
        const Vec2 size = rectToAnimate.transform().sizeDelta();
        mark.transform().SetSizeDelta(size * 1.5f);
        auto* image = mark.AddComponent<eng::Image>();
        image->sprite = eng::Sprite{"target_mark"};
        image->raycastTarget = false;
    }
    if (ReduceMotion()) return;
    auto clip = std::make_shared<eng::AnimationClip>();
    clip->name = "HighlightPulse";
    clip->loop = true;
    auto pulse = [](float base) {
        return eng::AnimationCurve(
            {{0, base}, {0.25f, base + 0.1f}, {0.5f, base}, {0.75f, base - 0.1f}, {1, base}});
    };
    clip->SetCurve(eng::AnimProperty::LocalScaleX, pulse(s.x));
    clip->SetCurve(eng::AnimProperty::LocalScaleY, pulse(s.y));
    auto* player = rectToAnimate.GetComponent<eng::Animation>();
    if (!player) player = rectToAnimate.AddComponent<eng::Animation>();
    player->AddClip(clip, clip->name);
    player->Play(clip->name);
}

}  // namespace game
