// Runs one level: sends the balls to the slingshot one after another, lets
// the camera follow each throw and brings it back, then decides: the next
// ball, a win or a loss. Opens the win or lose pop-up, pays the winnings,
// records the stars and serves the pop-up's buttons.
//
// Its object is inactive in the scene; the level builder switches it on once
// the pots and balls exist. Pots and out-of-field triggers end the turn
// (TurnIsOver) when a flight is over; pots set WrongShoot and
// IsLevelCompleted. The turn itself is PlayController's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"
#include "game/slingshot/play_controller.h"

namespace game {

class SlingShot;

class GameManager : public PlayController {
    PLONK_COMPONENT(GameManager)
  public:
    static eng::Slot<GameManager> instance;

    bool IsLevelCompleted = false;
    eng::Handle<SlingShot> slingshot;
    // The pots still standing. The controller's own list, the one the level
    // builder filled (GameProcess::SelectedPig) and the slingshot highlights
    // from (SlingShot::HighLightPigs): one list under three names.
    eng::SharedList<eng::Handle<eng::Object>> Pigs = eng::MakeList<eng::Handle<eng::Object>>();
    bool WrongShoot = false;
    // Why the level was lost: another pot than the glowing one was hit (the
    // lose pop-up says so), rather than the balls running out.
    bool LostToWrongPot = false;
    bool IfNotSeenRewarded = false;  // set before a continue: the win then pays nothing

    // The advertising facade calls this after a rewarded video to continue.
    void ContinueGame();
    // A pot has burst and left the scene: it leaves the pot list, the level
    // is decided when none is left (or the next pot glows), and the ball's
    // turn is over.
    void PotBurst(const eng::Handle<eng::Object>& pot);

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<GameManager>& t);

  protected:
    SlingshotCore* Slingshot() const override;
    void AnimateBirdToSlingshot() override;
    void OnCameraHome() override { FlightOver(); }
    void OnNoCameraToBringBack() override { FlightOver(); }
    // A campaign level's hint shows the first pull of its stored solution
    // (assets/level_hints.json).
    bool HintPull(eng::Vec2& pull) const override;

  private:
    // A rewarded video asked for by the lose pop-up paid: the level goes on.
    void ContinueAfterVideo();
    void FlightOver();
    void EndLevel();
    bool AllPigsDestroyed() const;
    void WinningPopup(const std::string& PopUp);
    void GoToHome();
    void ReplayLevel();
    void GoToNext();
    void GenerateThreeBird();

    eng::Handle<eng::Object> WinOrLosePopup;
    eng::Handle<eng::Object> StartScreen;
};

}  // namespace game
