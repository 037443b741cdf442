// Components of the Sandbox scene, a playground that exercises the engine's
// parts together (physics, tweens, key-frame animation, canvases, buttons,
// pop-ups, scroll lists).
//
// Spin: turns its object about z at a steady rate (a spinning obstacle).
// Swing: plays a looping key-frame clip that carries its object from its
// start by -offset to +offset and back (a swinging obstacle).
// Dropper: drops a new ball every `interval` seconds at the next of its
// drop points, and keeps only the newest `maxBalls` (balls already under
// it in the scene count as dropped).
// ClickCounter: counts its Count calls and shows "<prefix><count>" on a label.
// PopupOpener: Open puts a dim, click-taking pop-up over `parent`; the
// pop-up's Close button destroys it again.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace game {

class Spin : public eng::Component {
    PLONK_COMPONENT(Spin)
  public:
    float degreesPerSecond = 90;  // counter-clockwise

    void Update() override;
    static void Reflect(eng::TypeBuilder<Spin>& t);
};

class Swing : public eng::Component {
    PLONK_COMPONENT(Swing)
  public:
    eng::Vec2 offset{2, 0};  // local units
    float period = 3;        // seconds for a full swing there and back

    void Start() override;
    static void Reflect(eng::TypeBuilder<Swing>& t);
};

class Dropper : public eng::Component {
    PLONK_COMPONENT(Dropper)
  public:
    float interval = 2;                 // seconds between drops
    std::vector<eng::Vec2> dropPoints;  // local to the dropper, used in turn
    int maxBalls = 6;
    eng::Sprite sprite{"ball"};
    float radius = 0.25f;  // world units
    float bounciness = 0.35f;
    int sortingOrder = 5;  // in front of the obstacles
    int dropped = 0;       // balls dropped so far, those of the scene included

    void Start() override;
    // Drops one ball now (also what the timer does).
    void Drop();
    static void Reflect(eng::TypeBuilder<Dropper>& t);

  private:
    void Keep(eng::Object& ball);
    std::deque<eng::Handle<eng::Object>> balls_;
};

class ClickCounter : public eng::Component {
    PLONK_COMPONENT(ClickCounter)
  public:
    eng::Handle<eng::Text> label;
    std::string prefix = "Clicks: ";
    int count = 0;

    void Awake() override;
    void Count();
    static void Reflect(eng::TypeBuilder<ClickCounter>& t);

  private:
    void Show();
};

class PopupOpener : public eng::Component {
    PLONK_COMPONENT(PopupOpener)
  public:
    eng::Handle<eng::Object> parent;  // usually the screen canvas
    std::string title = "Hello!";
    std::string message = "While I am open, the buttons behind me do not take clicks.";

    // Opens the pop-up unless one is open already.
    void Open();
    bool isOpen() const { return static_cast<bool>(popup_); }
    static void Reflect(eng::TypeBuilder<PopupOpener>& t);

  private:
    eng::Handle<eng::Object> popup_;
};

// On the pop-up's root; its Close button calls Popup.Close.
class Popup : public eng::Component {
    PLONK_COMPONENT(Popup)
  public:
    void Close();
    static void Reflect(eng::TypeBuilder<Popup>& t);
};

}  // namespace game
