#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/screen.h"
#include "engine/core/world.h"

namespace eng {

namespace {
void ScreenSize(int& w, int& h) {
    w = Screen::width();
    h = Screen::height();
    if (w <= 0 || h <= 0) {  // nothing drawn yet: the reference size
        w = 1280;
        h = 720;
    }
}
}  // namespace

Affine OrthoView(Vec2 cam, float orthographicSize, int width, int height) {
    float ppu = static_cast<float>(height) / (2.0f * std::max(orthographicSize, 1e-4f));
    return {ppu, 0, 0, -ppu, width * 0.5f - cam.x * ppu, height * 0.5f + cam.y * ppu};
}

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    for (Object* o : w->FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    for (Object* o : w->AllObjects())
        if (o->activeInHierarchy())
            if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

Affine Camera::WorldToScreenMatrix(int width, int height) const {
    return OrthoView(transform().position().xy(), orthographicSize, width, height);
}

float Camera::PixelsPerUnit() const {
    int w, h;
    ScreenSize(w, h);
    return static_cast<float>(h) / (2.0f * std::max(orthographicSize, 1e-4f));
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    int w, h;
    ScreenSize(w, h);
    return {WorldToScreenMatrix(w, h).Inverse().Apply(screen), 0};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    int w, h;
    ScreenSize(w, h);
    Vec2 p = WorldToScreenMatrix(w, h).Apply(world.xy());
    return {p, world.z - transform().position().z};
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("backgroundColor", &Camera::backgroundColor);
}

PLONK_REGISTER(Camera)

}  // namespace eng
