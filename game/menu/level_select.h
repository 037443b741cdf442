// The level list: every won level, with its number and its stars, in a
// horizontal scroll list of the main menu's "LevelSelect" panel. Pressing an
// entry replays that level without a stake (MenuHandler::Level).
//
// OfflineLevel sits on the list's view; its child "Scroll Rect" is the
// content. When the panel starts, the list reads the level progress file
// once: one entry from "MainMenu/Level" per "Level-N" element, the content
// 88 wider per entry, entries in level order whatever the file's order. A
// file cut short lists the entries read whole before the fault; an element
// whose name is not "Level-" and a whole number, whose text is not a whole
// number, or that repeats a level, is skipped with a warning naming it. The
// file is only read here, never changed. With no entry, the view's child
// "Empty" (a line saying how the list fills) is shown.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class OfflineLevel : public eng::Component {
    PLONK_COMPONENT(OfflineLevel)
  public:
    static eng::Slot<OfflineLevel> Instance;

    void ShowLevelPanel();
    // Makes the entry for the level element named `Name` ("Level-12").
    void CreateLevelObject(const std::string& Name);
    // Shows `Star` stars on the entry: 1, 2, or three for any other count.
    eng::Routine SetStar(eng::Handle<eng::Object> Progress, int Star);

    void Start() override;
    static void Reflect(eng::TypeBuilder<OfflineLevel>& t);

  private:
    eng::Handle<eng::Object> ScrollRect;  // the content that holds the entries
    eng::Handle<eng::Object> Level;       // the entry made last
    std::vector<int> listed_;             // level numbers of the entries, in list order
};

}  // namespace game
