/*
 * Works out how world units map to target pixels and picks the main camera. ViewHalfHeight settles
 * how much of the world is visible, OrthoView turns that into a matrix, and both matrix methods
 * pass their camera's settings to it. The point conversions go through WorldToScreenMatrix, so
 * drawOffset, which only DrawMatrix adds, does not reach them.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace eng {

// With size 5 and a 16:9 reference, an 800x800 target has aspect 1, so half grows to 5 * 1.778 =
// 8.89 and the visible width stays 17.78. A 2:1 target keeps 5.
float ViewHalfHeight(float orthographicSize, float referenceAspect, int width, int height) {
    // The floor keeps a zero or negative size from making OrthoView divide by zero.
    float half = std::max(orthographicSize, 1e-4f);
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    // A screen narrower than the reference keeps the reference width in view.
    if (referenceAspect > 0 && aspect < referenceAspect) half *= referenceAspect / aspect;
    return half;
}

Affine OrthoView(Vec2 cam, float orthographicSize, int width, int height, float referenceAspect) {
    float ppu = static_cast<float>(height) /
                (2.0f * ViewHalfHeight(orthographicSize, referenceAspect, width, height));
    // The y scale is negative because world y runs up and pixel y down. With the camera at (2, 1),
    // size 5 and a 1600x900 target, ppu is 90 and the world point (3, 1) lands at (270 + 800 -
    // 180, -90 + 450 + 90) = (890, 450).
    return {ppu, 0, 0, -ppu, width * 0.5f - cam.x * ppu, height * 0.5f + cam.y * ppu};
}

Camera* Camera::main() {
    World* w = World::Current();
    return w ? main(*w) : nullptr;
}

Camera* Camera::main(World& world) {
    World* w = &world;
    // The first active object (in creation order) tagged "MainCamera" whose
    // first camera is enabled, else the first active object whose first
    // camera is; found among the cameras rather than all objects.
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    // The lowest serial wins, so the result does not depend on the order in which ComponentsOf
    // lists the cameras.
    auto earlier = [](Camera* a, Camera* b) {
        return !b || a->gameObject().serial() < b->gameObject().serial();
    };
    for (Component* comp : w->ComponentsOf<Camera>()) {
        if (comp->destroyed()) continue;
        Object& o = comp->gameObject();
        if (!o.activeInHierarchy()) continue;
        Camera* c = o.GetComponent<Camera>();
        if (!c || !c->enabled()) continue;
        if (o.CompareTag("MainCamera") && earlier(c, tagged)) tagged = c;
        if (earlier(c, any)) any = c;
    }
    return tagged ? tagged : any;
}

Affine Camera::WorldToScreenMatrix(int width, int height) const {
    return OrthoView(transform().position().xy(), orthographicSize, width, height, referenceAspect);
}

Affine Camera::DrawMatrix(int width, int height) const {
    return OrthoView(transform().position().xy() + drawOffset, orthographicSize, width, height,
                     referenceAspect);
}

float Camera::PixelsPerUnit() const {
    int w, h;
    Screen::SizeOrReference(w, h);
    // Must stay the same formula as ppu in OrthoView, or sizes worked out from it would not match
    // the picture.
    return static_cast<float>(h) / (2.0f * ViewHalfHeight(orthographicSize, referenceAspect, w, h));
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    int w, h;
    Screen::SizeOrReference(w, h);
    return {WorldToScreenMatrix(w, h).Inverse().Apply(screen), 0};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    int w, h;
    Screen::SizeOrReference(w, h);
    Vec2 p = WorldToScreenMatrix(w, h).Apply(world.xy());
    // For a camera at z = -10, a point at z = 0 gets 0 - (-10) = 10.
    return {p, world.z - transform().position().z};
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("referenceAspect", &Camera::referenceAspect);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Property("drawOffset", [](const Camera& c) { return c.drawOffset; });
}

PLONK_REGISTER(Camera)

}  // namespace eng
