// What the level's and score mode's slingshots share: the ball held at the
// wait point, the press on it, the pull within 1.2 units of the band centre
// with the two bands and four aim dots, and the release that throws (pulled
// more than 1.0) or lets the ball slide back, as it does whatever the pull
// when the game went out of sight during it. Each slingshot adds its own
// rule through the hooks (level mode's target highlight).
//
// The gamepad and the keyboard pull too, through the very same pull step: the
// left stick's lean places the pull point (full travel is the reach, y as
// the stick leans), the arrow keys or WASD move it from where the ball waits
// (Shift for fine steps), and the south button, Space or Enter lets go. A
// stick let back to rest brings the ball to the centre and lets it slide
// back unthrown.
//
// The play controller hands the slingshot each ball (BirdToThrow), switches
// it on and off, sets slingshotState back to Idle for the next ball and
// listens to BirdThrown.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/render/line_renderer.h"
#include "game/common/defs.h"

namespace game {

class SlingshotCore : public eng::Component {
  public:
    // The scene's slingshot, level's or score mode's, for those that only
    // switch it on and off; each slingshot fills it when it wakes.
    static eng::Slot<SlingshotCore> InScene;

    eng::Sprite HighLighCoconut;  // the highlighted target's picture
    SlingshotState slingshotState = SlingshotState::Idle;
    eng::Handle<eng::Object> LeftSlingshotOrigin, RightSlingshotOrigin;             // fork points
    eng::Handle<eng::LineRenderer> SlingshotLineRenderer1, SlingshotLineRenderer2;  // the bands
    eng::Handle<eng::LineRenderer> TrajectoryLineRenderer;
    eng::Handle<eng::Object> BirdToThrow;
    eng::Handle<eng::Object> BirdWaitPosition;
    float ThrowSpeed = 6;  // pull vector -> force, for the aim dots
    // The targets it may highlight; in a level, the play controller's pot list
    // itself (it is never written here).
    eng::SharedList<eng::Handle<eng::Object>> HighLightPigs =
        eng::MakeList<eng::Handle<eng::Object>>();
    std::vector<bool> CheckingAllCorrect;        // one entry per pot hit: was it the target?
    std::vector<eng::Handle<eng::Object>> temp;  // the aim dots; the first four are used

    // Raised once per throw, after the ball has its launch velocity.
    eng::Event<eng::Component*> BirdThrown;

    // Starts the endless highlight pulse on the object.
    void UIRectScaleAnimations(eng::Object& rectToAnimate);

    void Start() override;
    void Update() override;

  protected:
    // Level mode's additions: at the start (before the bands are set), on a
    // press while idle (before the press is tested against the ball), and in
    // every pulling frame (after the bands follow the ball).
    virtual void OnStarting() {}
    virtual void OnIdlePress() {}
    virtual void OnPulling() {}

    bool CheckTwenningPlaying() const;

    // The fields every slingshot shows in data, dumps and scripts.
    template <class T>
    static void ReflectCore(eng::TypeBuilder<T>& t);

  private:
    void InitializeBird();
    void DisplaySlingshotLineRenderers();
    void SetSlingshotLineRenderersActive(bool active);
    void SetTrajectoryLineRenderesActive(bool active);
    eng::Vec2 GetForceFrom(eng::Vec3 fromPos, eng::Vec3 toPos) const;
    void setTrajectoryPoints(eng::Vec3 pStartPosition, eng::Vec3 pVelocity);
    void ThrowBird(float distance);
    void PullStep();
    void PullTo(eng::Vec3 q);
    // The pad's and the keyboard's part of a frame; true when they handled it.
    bool IdleControls();
    bool PullingControls();
    bool BallCoveredByUi() const;
    void ReleaseStep();
    void HideDots();
    eng::Vec3 PointerWorld() const;
    bool PointerOverScreenUi() const;

    // How the sling shows whether a release would throw: the bands as the
    // scene draws them (slack) up to the throw distance, then tighter and
    // warmer with the pull; the aim dots dim until then; a creak at each
    // quarter of the throwing range, higher each time, and a soft cue for a
    // release that only lets the ball slide back.
    void ShowPull();
    int PullSteps(float d) const;

    eng::Vec3 SlingshotMiddleVector;
    float power = 14;
    float restWidth_ = 0;  // the bands as the scene draws them
    eng::Color restColor_;
    int creakStep_ = 0;       // creaks sounded in this pull
    bool slackCued_ = false;  // the slide-back cue sounded for this release

    // Tap: the pointer pulls with no button held (TapToPull); a second tap
    // lets go.
    enum class PullBy { Pointer, Stick, Keys, Tap };
    PullBy pullBy_ = PullBy::Pointer;
    bool letGo_ = false;     // the pad, keys or a tap let go: release steps until idle
    int pullHides_ = 0;      // Platform::timesHidden when the pull began
    bool tapArmed_ = false;  // the press that took the ball has been let up
    void TapControls();
};

template <class T>
void SlingshotCore::ReflectCore(eng::TypeBuilder<T>& t) {
    using S = SlingshotCore;
    using Handles = std::vector<eng::Handle<eng::Object>>;
    t.template Field<eng::Sprite>("HighLighCoconut", &S::HighLighCoconut)
        .template Field<SlingshotState>("slingshotState", &S::slingshotState)
        .template Field<eng::Handle<eng::Object>>("LeftSlingshotOrigin", &S::LeftSlingshotOrigin)
        .template Field<eng::Handle<eng::Object>>("RightSlingshotOrigin", &S::RightSlingshotOrigin)
        .template Field<eng::Handle<eng::LineRenderer>>("SlingshotLineRenderer1",
                                                        &S::SlingshotLineRenderer1)
        .template Field<eng::Handle<eng::LineRenderer>>("SlingshotLineRenderer2",
                                                        &S::SlingshotLineRenderer2)
        .template Field<eng::Handle<eng::LineRenderer>>("TrajectoryLineRenderer",
                                                        &S::TrajectoryLineRenderer)
        .template Field<eng::Handle<eng::Object>>("BirdToThrow", &S::BirdToThrow)
        .template Field<eng::Handle<eng::Object>>("BirdWaitPosition", &S::BirdWaitPosition)
        .template Field<float>("ThrowSpeed", &S::ThrowSpeed)
        .template Field<Handles>("temp", &S::temp)
        .Property("HighLightPigs", [](const T& s) { return s.HighLightPigs; })
        .Property("CheckingAllCorrect", [](const T& s) { return s.CheckingAllCorrect; })
        .Property("SlingshotMiddleVector", [](const T& s) { return s.SlingshotMiddleVector; })
        .Property("power", [](const T& s) { return s.power; })
        .Property("enabled", [](const T& s) { return s.enabled(); });
}

// The highlight pulse: a tween to the object's present scale, repeated for
// ever (it changes nothing but marks the object as tweening, which is what
// "highlighted" means), and a looping clip that swells and shrinks the scale
// by 0.1 once a second (none with ReduceMotion). A child image named
// kTargetMark, a ring with ticks, marks the target by its shape too.
inline constexpr const char* kTargetMark = "TargetMark";
void StartHighlightPulse(eng::Object& rectToAnimate);

}  // namespace game
