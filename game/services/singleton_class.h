// The bootstrap of the persistent managers. Placed in a scene, it makes each
// manager from its template when no object with that manager's tag exists
// yet; the managers keep themselves alive across scene loads, so a later
// scene's bootstrap finds them all and makes nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class SingletonClass : public eng::Component {
    PLONK_COMPONENT(SingletonClass)
  public:
    eng::TemplateRef StackManager;          // tag "Stack"
    eng::TemplateRef SoundManager;          // tag "Sound"
    eng::TemplateRef ScoreManager;          // tag "Score"
    eng::TemplateRef LevelProgressManager;  // tag "LevelProgress"
    eng::TemplateRef AdmobManager;          // tag "admob"
    eng::TemplateRef TextShareManager;      // tag "share"

    void Awake() override;
    static void Reflect(eng::TypeBuilder<SingletonClass>& t);
};

}  // namespace game
