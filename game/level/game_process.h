// The level builder. When the level scene starts it picks the level (a
// replay chosen from the level-select list, else the stored "Level"), makes
// its layout under Parent, registers the layout's active pots, puts spinning
// rings around ring pots, makes the balls under BirdPanel, and only then
// switches on the play controller. While the level runs it shows the number
// of balls left and removes a pot's ring when the pot bursts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

// On the root of every layout template.
class LevelReader : public eng::Component {
    PLONK_COMPONENT(LevelReader)
  public:
    int NoOfChance = 3;  // balls the level gives, 1 to kMaxChances
    static constexpr int kMaxChances = 20;
    eng::Handle<eng::Object> PigPanel;  // its direct children are the pots
    static void Reflect(eng::TypeBuilder<LevelReader>& t);
};

class GameProcess : public eng::Component {
    PLONK_COMPONENT(GameProcess)
  public:
    static eng::Slot<GameProcess> instance;
    static constexpr int kCampaignLevels = 80;

    eng::Handle<eng::Object> GameManager;    // the play controller's object, inactive until built
    eng::Handle<eng::Object> BirdPanel;      // holds the balls not yet thrown
    eng::Handle<eng::Object> RotateObject;   // holds the rings, in the pot panels' frame
    eng::Handle<eng::Object> RemainingBird;  // the counter; its child "Text" shows the count
    // The layout's pots, filled here; the play controller takes the list as
    // its own (GameManager::Pigs).
    eng::SharedList<eng::Handle<eng::Object>> SelectedPig =
        eng::MakeList<eng::Handle<eng::Object>>();
    eng::SharedList<eng::Handle<eng::Object>> OnOffPig = eng::MakeList<eng::Handle<eng::Object>>();
    eng::SharedList<eng::Handle<eng::Object>> RotateObjectNearPig =
        eng::MakeList<eng::Handle<eng::Object>>();
    eng::Handle<eng::Object> Parent;          // where the layout goes
    std::vector<eng::TemplateRef> LevelList;  // element k - 1 is level k
    int LevelNumber = 0;                      // the campaign level built; 0: none, or a layout

    // Builds level `level` (1-based).
    void ReadLevel(int level);
    // The campaign level in the preference "Level": a whole number from 1 to
    // kCampaignLevels + 1 (the place after the last level). Anything else
    // gives 1, with a warning.
    static int StoredLevel();
    // Called by a pot as it bursts; removes its ring if it has one.
    void DestroyRing(eng::Object& Ring);

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<GameProcess>& t);

  private:
    // The rest of building, from the layout's root made under no parent.
    void Build(eng::Object* layout, const std::string& source);
    void CreateRotationObject(eng::Object& pot);
    void DisplayRemainingBird();
    eng::Handle<eng::Object> PigPanel;
};

}  // namespace game
