// The panel stack and the back key.
//
// StackManager (persistent, made by the bootstrap) records every open pop-up;
// the back key (polled every frame) and many close buttons run BackBtnPress,
// which closes the top panel, except the win/lose, score result and help
// panels, which only their own buttons close. With nothing open it asks
// whether to quit: the question of the menu or of the play scenes, whichever
// the scene's owner (MenuHandler, BackBtnController in
// game/slingshot/back_button.h) filled. It also carries the level choice
// across scene loads.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/route.h"

namespace game {

class StackManager : public eng::Component {
    PLONK_COMPONENT(StackManager)
  public:
    static eng::Slot<StackManager> Instance;  // filled when it starts

    bool LocalLevel = false;  // the level being played is a replay from the list
    int LocalLevelIndex = 0;  // that level
    std::vector<eng::Handle<eng::Object>> stack;  // open pop-ups, the top last; owns nothing
    int LevelIndex = 1;                           // the campaign level, stored under "CurrentLevel"
    bool IsContinueToGame = false;
    bool IsKeepPlaying = false;

    void Push(eng::Object* obj);
    // Removes and returns the top panel; empty (and "Pool is empty!" logged)
    // when there is none. The caller destroys it.
    eng::Handle<eng::Object> Pop();
    eng::Handle<eng::Object> Peek();
    int Count() const { return static_cast<int>(stack.size()); }
    void Clear() { stack.clear(); }
    // The back operation.
    void BackBtnPress();
    // The on-screen back buttons of the menu and the play scenes: a click,
    // then the top panel closed whatever its name, or with none open
    // `askToQuit`.
    static void CloseTopOrAsk(const std::function<void()>& askToQuit);

    // The quit questions BackBtnPress asks with nothing open: the main
    // menu's in the menu (scene 0), the play scenes' in a level or score
    // mode (scenes 1 and 2). Their owners fill them when they wake.
    static Route<> MenuQuitQuestion;
    static Route<> PlayQuitQuestion;
    // The open quit question goes when a panel is pushed over it, so no two
    // modal panels are ever open at once; its owner fills it.
    static Route<> CloseQuitQuestion;
    // Whether a quit question is open (the argument is set when one is);
    // its owner fills it. While one is, its answers take the focus.
    static Route<bool&> QuitQuestionOpen;
    // A panel of the scene that is not on the stack (the daily-bonus wheel):
    // with the stack empty, the back key first offers to close it; the call
    // sets its argument when it closed something. Its owner fills it.
    static Route<bool&> CloseLoosePanel;
    // Opens the scene's settings panel, as its settings button does (the
    // pad's start button).
    void OpenSettings();
    // The play scene's slingshot fills it: while it lives and no panel is
    // open, the pad and the keys pull and throw rather than move a focus.
    static eng::Slot<eng::Component> PlayField;

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<StackManager>& t);
};

}  // namespace game
