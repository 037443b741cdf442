// Small visual effects used by the templates.
//
// ShardBurst: its child images fly apart under gravity, spin and fade, and
// the object removes itself after `lifetime` (a pot's burst).
// Twinkle: its object pulses, turns and fades; removes itself after
// `lifetime` when `autoDestroy` is set (a star's sparkle).
// DragHint: a hand that shows how to pull; the first press anywhere takes
// it away.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ShardBurst : public eng::Component {
    PLONK_COMPONENT(ShardBurst)
  public:
    float speed = 260;       // canvas units per second
    float gravity = 900;     // canvas units per second squared
    float spin = 540;        // degrees per second
    float lifetime = 0.75f;  // seconds
    float spread = 140;      // degrees of the fan the shards fly in, about straight up

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<ShardBurst>& t);

  private:
    struct Shard {
        eng::Handle<eng::Object> object;
        eng::Vec2 velocity;
        float spin;
    };
    std::vector<Shard> shards_;
    float age_ = 0;
};

class Twinkle : public eng::Component {
    PLONK_COMPONENT(Twinkle)
  public:
    float lifetime = 1;
    float pulses = 2;  // swells per lifetime
    float turn = 90;   // degrees per second
    bool autoDestroy = false;

    void Update() override;
    static void Reflect(eng::TypeBuilder<Twinkle>& t);

  private:
    float age_ = 0;
};

class DragHint : public eng::Component {
    PLONK_COMPONENT(DragHint)
  public:
    eng::Handle<eng::Object> hand;  // moves along the pull, over and over
    eng::Vec2 pull{-90, -60};       // canvas units, from the hand's start
    // Set by the play scene: the hand goes from the ball (world point
    // `ball`) along `worldPull` (world units), wherever the camera and the
    // window put them; the arrow beside it points the same way.
    bool onBall = false;
    eng::Vec2 ball, worldPull;
    eng::Handle<eng::Object> arrow;

    void Start() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<DragHint>& t);

  private:
    void FollowBall();
    float phase_ = 0;
};

}  // namespace game
