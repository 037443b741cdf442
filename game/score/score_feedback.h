// Score mode's feedback on the HUD.
//
// RisingScore sits on the score box and watches its label (`label`): each
// time the number rises, a "+N" (child "Plus", just right of the box) rises
// by `rise` and fades over `duration` (a gold face, child "Face", over a dark
// copy). With ReduceMotion the "+N" stands still beside the label
// for the same time instead.
//
// CountdownUrgency sits on the countdown bar's fill (an image): in the last
// `urgentFrom` seconds of a running countdown the fill shows `urgentSprite`
// (red) instead of its own, and a soft tick sounds as each of those seconds
// begins (SoundManager::CountdownTick, which obeys the sound switch). A held
// countdown (a panel covers play) ticks no more until it runs again.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class RisingScore : public eng::Component {
    PLONK_COMPONENT(RisingScore)
  public:
    eng::Handle<eng::Object> label;  // the score's text label
    float rise = 40;                 // canvas units
    float duration = 0.8f;           // seconds

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<RisingScore>& t);

  private:
    int Shown() const;
    void Pop(int gained);

    int last_ = 0;
    eng::Handle<eng::Object> plus_;
    float age_ = 0;
    eng::Vec2 from_{0, 0};
};

class CountdownUrgency : public eng::Component {
    PLONK_COMPONENT(CountdownUrgency)
  public:
    float urgentFrom = 5;  // seconds left
    eng::Sprite urgentSprite{"timer_fill_urgent"};

    bool urgent() const { return urgent_; }

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<CountdownUrgency>& t);

  private:
    eng::Sprite normal_;
    bool urgent_ = false;
    int lastTick_ = 0;  // the second last ticked (5 .. 1); 0: none yet
};

}  // namespace game
