// Clay pots and the layout's hazards.
//
// Pig: a pot on the level's world-space canvas (a rect transform with an
// image, a circle collider and the tag "Pig", directly under its layout's
// pot panel). It bursts on the first contact with a ball (BurstTarget); a
// hit on a pot that is not highlighted marks the throw wrong. 0.8 s after the
// hit the pot leaves the scene and the play controller's pot list
// (GameManager::PotBurst), which ends the flight.
//
// Rotation: spins its object by 5 degrees a frame, then 3, 5, 3... each
// second. Brick: swings 30 canvas units to either side, for ever.
// Destroyer: an out-of-field trigger that removes balls and pots.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/slingshot/target.h"

namespace game {

class Pig : public BurstTarget {
    PLONK_COMPONENT(Pig)
  public:
    float Health = 150;               // not read by the game: any hit bursts a pot
    eng::Sprite SpriteShownWhenHurt;  // not read by the game
    bool IsOnOff = false;             // fades out and in while highlighted
    bool IsRing = false;              // gets a spinning ring

    void BlastPottery(const eng::Collision2D& col);
    static void Reflect(eng::TypeBuilder<Pig>& t);

  protected:
    void OnBallHit(const eng::Collision2D& col) override { BlastPottery(col); }
    void OnBurst() override { FinishBurst(); }

  private:
    void FinishBurst();
};

class Rotation : public eng::Component {
    PLONK_COMPONENT(Rotation)
  public:
    void Awake() override;
    void Update() override;
    static void Reflect(eng::TypeBuilder<Rotation>& t);

  private:
    void SpeedVariation();
    float RotateSpeed = 5;  // degrees per frame
    bool IsReverse = false;
    float _angle = 0;
};

class Brick : public eng::Component {
    PLONK_COMPONENT(Brick)
  public:
    bool IsLeft = false;  // true: the first swing goes towards +x

    void Awake() override;
    static void Reflect(eng::TypeBuilder<Brick>& t);

  private:
    void AnimationPopUpPanel(eng::Object& goAnim);
    void AnimationPopUpPanelReverse(eng::Object& goAnim);
    void Swing(eng::Object& goAnim, float sign);
};

class Destroyer : public eng::Component {
    PLONK_COMPONENT(Destroyer)
  public:
    void OnTriggerEnter2D(const eng::Trigger2D& other) override;
};

}  // namespace game
