// Runs one level: sends the balls to the slingshot one after another, lets
// the camera follow each throw and brings it back, then decides: the next
// ball, a win or a loss. Opens the win or lose pop-up, pays the winnings,
// records the stars and serves the pop-up's buttons.
//
// Its object is inactive in the scene; the level builder switches it on once
// the pots and balls exist. Pots and out-of-field triggers set
// CurrentGameState to Playing when a flight is over; pots set WrongShoot and
// IsLevelCompleted.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"

namespace game {

class CameraFollow;
class SlingShot;

class GameManager : public eng::Component {
    PLONK_COMPONENT(GameManager)
  public:
    static eng::Slot<GameManager> instance;

    bool IsLevelCompleted = false;
    eng::Handle<eng::Object> Result;  // the result label; its parent holds the pop-ups
    eng::Handle<CameraFollow> cameraFollow;
    eng::Handle<SlingShot> slingshot;
    GameState CurrentGameState = GameState::Start;
    std::vector<eng::Handle<eng::Object>> Birds;
    eng::SharedList<eng::Handle<eng::Object>> Pigs = eng::MakeList<eng::Handle<eng::Object>>();
    bool WrongShoot = false;
    // Why the level was lost: another pot than the glowing one was hit (the
    // lose pop-up says so), rather than the balls running out.
    bool LostToWrongPot = false;
    eng::Handle<eng::Object> SettingPanel;
    bool IfNotSeenRewarded = false;  // set before a continue: the win then pays nothing

    // Bound to the level scene's settings button.
    void CreateSettingPanel();
    // The advertising facade calls this after a rewarded video to continue.
    void ContinueGame();

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<GameManager>& t);

  private:
    void ShowDragToStart();
    // A rewarded video asked for by the lose pop-up paid: the level goes on.
    void ContinueAfterVideo();
    void AnimateBirdToSlingshot();
    void Slingshot_BirdThrown(eng::Component* sender);
    void AnimateCameraToStartPosition();
    void FlightOver();
    void EndLevel();
    bool AllPigsDestroyed() const;
    void WinningPopup(const std::string& PopUp);
    void GoToHome();
    void ReplayLevel();
    void GoToNext();
    void GenerateThreeBird();
    eng::Transform* PopupParent() const;

    int currentBirdIndex = 0;
    eng::Handle<eng::Object> WinOrLosePopup;
    eng::Handle<eng::Object> StartScreen;
};

}  // namespace game
