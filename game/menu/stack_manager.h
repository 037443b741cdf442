// The panel stack and the back key.
//
// StackManager (persistent, made by the bootstrap) records every open pop-up;
// the back key (polled every frame) and many close buttons run BackBtnPress,
// which closes the top panel, except the win/lose, score result and help
// panels, which only their own buttons close. With nothing open it asks
// whether to quit. It also carries the level choice across scene loads.
//
// BackBtnController (in each play scene) owns the in-game quit confirmation.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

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

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<StackManager>& t);
};

class BackBtnController : public eng::Component {
    PLONK_COMPONENT(BackBtnController)
  public:
    static eng::Slot<BackBtnController> Instance;

    void ConfirmationPopUp();
    void YES();
    void NO();
    // For the play scenes' on-screen back button: closes the top panel
    // whatever its name, else asks to quit.
    void BackButtonPress();

    void Awake() override;
    static void Reflect(eng::TypeBuilder<BackBtnController>& t);

  private:
    void SetSlingshotEnabled(bool enabled);
    eng::Handle<eng::Object> Confirmation;
};

}  // namespace game
