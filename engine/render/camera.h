// An orthographic camera. The main camera is the enabled camera on an active
// object tagged "MainCamera", else the first enabled camera. Scenes put it
// at (0, 0, -10); only x and y matter for drawing.
//
// Screen points are pixels of the draw target (eng::Screen), origin top-left,
// y down; world points are world units, y up. The conversions use the
// target's current size, so they hold for any window size and aspect.
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace eng {

class World;

class Camera : public Component {
    PLONK_COMPONENT(Camera)
  public:
    float orthographicSize = 5;  // half the visible height, world units
    // Width over height of the view the game is laid out for. On a narrower
    // screen the view grows in height so that this width stays in view; 0
    // keeps the height fixed whatever the screen.
    float referenceAspect = 16.0f / 9.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    // World units added to the camera's position for drawing only (a screen
    // shake): the picture moves, the camera object and every conversion
    // between screen and world points stay where they are.
    Vec2 drawOffset{0, 0};

    static Camera* main();  // of the current world
    static Camera* main(World& world);

    // On the z = 0 plane.
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // x, y in pixels; z is the point's distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // World -> pixels for a target of this size.
    Affine WorldToScreenMatrix(int width, int height) const;
    // The same as drawn, with drawOffset applied.
    Affine DrawMatrix(int width, int height) const;
    // Target pixels per world unit at the current screen size.
    float PixelsPerUnit() const;

    static void Reflect(TypeBuilder<Camera>& t);
};

// The view a camera with these settings gives on a target of this size;
// also the fallback when a scene has no camera.
Affine OrthoView(Vec2 cameraPos, float orthographicSize, int width, int height,
                 float referenceAspect = 16.0f / 9.0f);
// Half the visible height for these settings on a target of this size.
float ViewHalfHeight(float orthographicSize, float referenceAspect, int width, int height);

}  // namespace eng
