// Score mode's play controller. Brings one ball after another to the score
// slingshot (no limit), lets the camera follow each throw and brings it
// back; beside that it places the clues of a shuffled deck one at a time,
// counts the clues placed as the score and restarts the countdown of
// ResultScreen at every placement. A game ends only when the countdown runs
// out (ResultScreen).
//
// Coconuts and out-of-field triggers end the ball's turn (TurnIsOver; the
// turn itself is PlayController's); the clue's target calls LoadClue after
// its burst, and so does ResultScreen's keep playing. The score scene's
// settings button is bound to CreateSettingPanel.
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
#include "game/slingshot/play_controller.h"

namespace game {

class SlingShotScore;

class ScoringGame : public PlayController {
    PLONK_COMPONENT(ScoringGame)
  public:
    static eng::Slot<ScoringGame> instance;

    eng::Handle<SlingShotScore> slingshot;
    eng::Handle<eng::Object> BirdPanel;  // parent of every ball made here
    eng::SharedList<eng::TemplateRef> DifferentClue = eng::MakeList<eng::TemplateRef>();
    eng::Handle<eng::Object> Parent;        // the clue holder; its first child is the clue
    eng::Handle<eng::Object> ResultScreen;  // carries the countdown and result component
    int SmashCoconut = 0;                   // clues placed in this game

    // Places the next clue of the deck, shows the score and restarts the
    // countdown. With an empty deck it places nothing (logged); the countdown
    // then ends the game.
    void LoadClue();

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<ScoringGame>& t);

  protected:
    SlingshotCore* Slingshot() const override;
    void AnimateBirdToSlingshot() override;
    // The next ball, with the slingshot ready for it.
    void OnCameraHome() override;

  private:
    void SuffleList();
    void GenerateBird();

    eng::SharedList<eng::TemplateRef> LoadClueObject;  // the deck: the very list DifferentClue is
    int ClueCount = 0;                                 // position of the next clue in the deck
};

}  // namespace game
