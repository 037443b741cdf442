// Score mode's play controller. Brings one ball after another to the score
// slingshot (no limit), lets the camera follow each throw and brings it
// back; beside that it places the clues of a shuffled deck one at a time,
// counts the clues placed as the score and restarts the countdown of
// ResultScreen at every placement. A game ends only when the countdown runs
// out (ResultScreen).
//
// Coconuts and out-of-field triggers set CurrentGameState to Playing when a
// ball's turn is over; the clue's target calls LoadClue after its burst, and
// so does ResultScreen's keep playing. The score scene's settings button is
// bound to CreateSettingPanel.
//
// Pop-ups (the drag hint, the settings panel) go on the screen canvas beside
// the score label: the clue holder `Parent` lives on the world-space play
// canvas, so that the clues keep their place while the camera follows a
// ball.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"

namespace game {

class CameraFollow;
class SlingShotScore;

class ScoringGame : public eng::Component {
    PLONK_COMPONENT(ScoringGame)
  public:
    static eng::Slot<ScoringGame> instance;

    eng::Handle<eng::Object> Result;  // the score label
    eng::Handle<CameraFollow> cameraFollow;
    eng::Handle<SlingShotScore> slingshot;
    GameState CurrentGameState = GameState::Start;
    eng::Handle<eng::Object> BirdPanel;  // parent of every ball made here
    std::vector<eng::Handle<eng::Object>> Birds;
    eng::SharedList<eng::TemplateRef> DifferentClue = eng::MakeList<eng::TemplateRef>();
    eng::Handle<eng::Object> Parent;        // the clue holder; its first child is the clue
    eng::Handle<eng::Object> ResultScreen;  // carries the countdown and result component
    eng::Handle<eng::Object> SettingPanel;
    int SmashCoconut = 0;  // clues placed in this game

    // Places the next clue of the deck, shows the score and restarts the
    // countdown. With an empty deck it places nothing (logged); the countdown
    // then ends the game.
    void LoadClue();
    // Bound to the play screen's settings button.
    void CreateSettingPanel();

    // Where pop-ups are placed: the score label's parent on the screen canvas.
    eng::Transform* PopupParent() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<ScoringGame>& t);

  private:
    void SuffleList();
    void GenerateBird();
    void ShowDragToStart();
    void AnimateBirdToSlingshot();
    void AnimateCameraToStartPosition();
    void Slingshot_BirdThrown(eng::Component* sender);

    int currentBirdIndex = 0;
    eng::SharedList<eng::TemplateRef> LoadClueObject;  // the deck: the very list DifferentClue is
    int ClueCount = 0;                                 // position of the next clue in the deck
};

}  // namespace game
