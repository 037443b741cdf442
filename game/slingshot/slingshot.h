// The level's slingshot: holds the current ball at its wait point, lets the
// player press it and drag it back within 1.2 units of the band centre,
// draws the two bands and four aim dots, and on release throws the ball
// (pulled more than 1.0) or lets it slide back. It also keeps level mode's
// target rule: one pot at a time is highlighted (it pulses; on/off pots fade
// out and in), chosen at random on a press when none is.
//
// The level play controller hands it each ball (BirdToThrow), switches it on
// and off, sets slingshotState back to Idle for the next ball and listens to
// BirdThrown. Pots append to CheckingAllCorrect and call
// HighLightPigsToDestroy after they burst.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/render/line_renderer.h"
#include "game/common/defs.h"

namespace game {

class SlingShot : public eng::Component {
    PLONK_COMPONENT(SlingShot)
  public:
    static thread_local eng::Slot<SlingShot> Instance;

    eng::Sprite HighLighCoconut;  // the highlighted pot's picture
    SlingshotState slingshotState = SlingshotState::Idle;
    eng::Handle<eng::Object> LeftSlingshotOrigin, RightSlingshotOrigin;             // fork points
    eng::Handle<eng::LineRenderer> SlingshotLineRenderer1, SlingshotLineRenderer2;  // the bands
    eng::Handle<eng::LineRenderer> TrajectoryLineRenderer;
    eng::Handle<eng::Object> BirdToThrow;
    eng::Handle<eng::Object> BirdWaitPosition;
    float ThrowSpeed = 6;  // pull vector -> force, for the aim dots
    eng::SharedList<eng::Handle<eng::Object>> HighLightPigs =
        eng::MakeList<eng::Handle<eng::Object>>();
    std::vector<bool> CheckingAllCorrect;        // one entry per pot hit: was it the target?
    std::vector<eng::Handle<eng::Object>> temp;  // the aim dots; the first four are used

    // Raised once per throw, after the ball has its launch velocity.
    eng::Event<eng::Component*> BirdThrown;

    // Highlights a random pot when none is highlighted.
    void HighLightPigsToDestroy();
    // Starts the endless highlight pulse on the object.
    void UIRectScaleAnimations(eng::Object& rectToAnimate);

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<SlingShot>& t);

  private:
    void InitializeBird();
    void DisplaySlingshotLineRenderers();
    void SetSlingshotLineRenderersActive(bool active);
    void SetTrajectoryLineRenderesActive(bool active);
    eng::Vec2 GetForceFrom(eng::Vec3 fromPos, eng::Vec3 toPos) const;
    void setTrajectoryPoints(eng::Vec3 pStartPosition, eng::Vec3 pVelocity);
    void ThrowBird(float distance);
    bool CheckTwenningPlaying() const;
    eng::Routine SetOnOff(eng::Handle<eng::Object> goanim);
    void PullStep();
    void ReleaseStep();
    void HideDots();
    eng::Vec3 PointerWorld() const;
    bool PointerOverScreenUi() const;

    eng::Vec3 SlingshotMiddleVector;
    float power = 14;
};

}  // namespace game
