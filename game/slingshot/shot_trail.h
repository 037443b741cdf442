// The path of the last ball thrown, as a trail of small dots: the aiming aid
// of the genre. A dot is dropped every `interval` seconds of flight while the
// ball lives (at most `maxDots`); older dots are drawn smaller and fainter.
// The trail stays until the next ball flies, when a new one begins; a new
// scene (a level, a game of score mode) starts with none.
//
// The component sits on its own object of a play scene, next to the
// slingshot (`slingshot`, either kind), and only watches: it reads the
// slingshot's state and ball and draws sprites with no collider, so neither
// physics nor the camera feel it. The dots are its children "Dot0", "Dot1",
// ... in flight order. A ball come to rest adds no more dots.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ShotTrail : public eng::Component {
    PLONK_COMPONENT(ShotTrail)
  public:
    eng::Handle<eng::Object> slingshot;  // carries SlingShot or SlingShotScore
    eng::Sprite dot{"trail_dot"};
    float interval = 0.05f;  // seconds of flight between dots
    int maxDots = 60;        // a flight of three seconds
    float size = 0.2f;       // world units, the newest dot
    std::string sortingLayerName = "Foreground";
    int sortingOrder = 5;

    int dotCount() const;

    void Update() override;
    static void Reflect(eng::TypeBuilder<ShotTrail>& t);

  private:
    void Clear();
    void AddDot(eng::Vec3 at);
    void Restyle();

    eng::Handle<eng::Object> ball_;  // the ball the trail follows
    float sinceDot_ = 0;
    eng::Vec2 last_{0, 0};  // where the newest dot lies
};

}  // namespace game
