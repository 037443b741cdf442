// What the two play controllers share (GameManager in a level, ScoringGame
// in score mode): the turn's state machine, following each throw with the
// camera and bringing the camera back, the drag hint and the settings panel.
//
// The turn (Update, every frame):
//   Start                  the mode brings a ball (AnimateBirdToSlingshot),
//                          which sets BirdMovingToSlingshot;
//   BirdMovingToSlingshot  the ball slides to the wait point (BringBall);
//                          at its end the slingshot is switched on with it;
//   Playing                set by TurnIsOver (a burst target or an
//                          out-of-field trigger); once the slingshot's ball
//                          has flown, the slingshot goes off and the camera
//                          slides back: BirdMovingToSlingshot again, and
//                          OnCameraHome when the camera is home.
//   Won, Lost              level mode's ends; nothing more happens.
//
// The hooks below are the modes' parts, called on the main thread from the
// controller's own frame step or from the camera tween's end.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"

namespace game {

class CameraFollow;
class SlingshotCore;

class PlayController : public eng::Component {
  public:
    eng::Handle<eng::Object> Result;  // the result or score label; its parent holds the pop-ups
    eng::Handle<CameraFollow> cameraFollow;
    GameState CurrentGameState = GameState::Start;
    std::vector<eng::Handle<eng::Object>> Birds;  // the balls of the level, or score mode's one
    eng::Handle<eng::Object> SettingPanel;

    // Bound to the play scene's settings button.
    void CreateSettingPanel();
    // Where pop-ups are placed: the label's parent on the screen canvas.
    eng::Transform* PopupParent() const;
    // The ball's turn is over (a burst target has gone, or the ball or a pot
    // left the field): the camera comes back once the ball has flown.
    void TurnIsOver() { CurrentGameState = GameState::Playing; }

    void Update() override;

  protected:
    // The mode's slingshot (its `slingshot` field), or nullptr.
    virtual SlingshotCore* Slingshot() const = 0;
    // Brings the next ball to the slingshot; sets BirdMovingToSlingshot.
    virtual void AnimateBirdToSlingshot() = 0;
    // The camera is back home after a flight.
    virtual void OnCameraHome() = 0;
    // There is no camera or no follower to bring back; the default waits.
    virtual void OnNoCameraToBringBack() {}
    // The pull the drag hint shows, in world units from the wait point;
    // false: the hint's own drawing, not tied to the ball.
    virtual bool HintPull(eng::Vec2& /*pull*/) const { return false; }

    // Listens to the slingshot's throws (once, however often it is called).
    void ListenToThrows();
    void ShowDragToStart();
    // Slides `bird` to the slingshot's wait point `wait`; at the end the
    // slingshot is switched on with Birds[currentBirdIndex].
    void BringBall(eng::Object& bird, eng::Object& wait);
    void AnimateCameraToStartPosition();

    // The fields both controllers show in data, dumps and scripts.
    template <class T>
    static void ReflectController(eng::TypeBuilder<T>& t);

    int currentBirdIndex = 0;

  private:
    void Slingshot_BirdThrown(eng::Component* sender);
};

template <class T>
void PlayController::ReflectController(eng::TypeBuilder<T>& t) {
    using P = PlayController;
    t.template Field<eng::Handle<eng::Object>>("Result", &P::Result)
        .template Field<eng::Handle<CameraFollow>>("cameraFollow", &P::cameraFollow)
        .template Field<GameState>("CurrentGameState", &P::CurrentGameState)
        .Property("Birds", [](const T& g) { return g.Birds; })
        .Property("currentBirdIndex", [](const T& g) { return g.currentBirdIndex; })
        .Property("SettingPanel", [](const T& g) { return g.SettingPanel; })
        .Method("CreateSettingPanel", &T::CreateSettingPanel);
}

}  // namespace game
