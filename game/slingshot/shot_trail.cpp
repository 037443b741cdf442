/*
 * Follows the ball in flight and leaves a row of small sprites behind it. Update picks up a new
 * ball once the slingshot's state says it is flying, then checks time and distance before AddDot
 * creates a child object and Restyle recomputes the look of the whole row. The children themselves
 * are the record of the dots, so counting, ordering and clearing all go through the transform.
 */
#include "game/slingshot/shot_trail.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "game/slingshot/slingshot_core.h"

namespace game {

using eng::Object;

int ShotTrail::dotCount() const {
    return transform().childCount();
}

void ShotTrail::Update() {
    Object* sling = slingshot.get();
    SlingshotCore* core = sling ? sling->GetComponent<SlingshotCore>() : nullptr;
    if (core && core->slingshotState == SlingshotState::BirdFlying) {
        Object* ball = core->BirdToThrow.get();
        // Comparing with the ball already followed makes this run once for a new ball, though the
        // flying state lasts many frames.
        if (ball && ball_.get() != ball) {
            // A new flight: the last one's trail goes, this one's begins.
            Clear();
            ball_ = ball;
            sinceDot_ = interval;  // the first dot at once, where the ball left
        }
    }
    Object* ball = ball_.get();
    if (!ball || !ball->activeInHierarchy() || dotCount() >= maxDots) return;
    sinceDot_ += static_cast<float>(eng::DeltaTime());
    // The small tolerance keeps a sum such as 0.04999 from missing an interval of 0.05 and waiting
    // another frame.
    if (sinceDot_ + 1e-4f < interval) return;
    sinceDot_ = 0;
    eng::Vec3 at = ball->transform().position();
    // A ball come to rest adds nothing more.
    if (dotCount() > 0 && eng::Distance(at.xy(), last_) < 0.02f) return;
    last_ = at.xy();
    AddDot(at);
}

void ShotTrail::Clear() {
    std::vector<Object*> dots;
    // Collected first, because detaching children inside this loop would shift the indices it
    // walks.
    for (int i = 0; i < transform().childCount(); ++i)
        dots.push_back(&transform().GetChild(i)->gameObject());
    for (Object* d : dots) {
        // Detaching lowers childCount at once, so the new trail numbers its dots from 0 whenever
        // the destroy takes effect.
        d->transform().SetParent(nullptr, true);
        eng::Destroy(d);
    }
}

void ShotTrail::AddDot(eng::Vec3 at) {
    Object& d = gameObject().world().CreateObject("Dot" + std::to_string(dotCount()), &transform());
    d.transform().SetPosition({at.x, at.y, 0});
    auto* r = d.AddComponent<eng::SpriteRenderer>();
    r->sprite = dot;
    r->sortingLayerName = sortingLayerName;
    r->sortingOrder = sortingOrder;
    Restyle();
}

void ShotTrail::Restyle() {
    // Oldest first: from half size and a third opaque up to the newest.
    const int n = dotCount();
    for (int i = 0; i < n; ++i) {
        Object& d = transform().GetChild(i)->gameObject();
        // With five dots the middle one has k = 0.5: 0.75 of the size and an alpha of 0.625. A
        // lone dot counts as the newest, which also avoids dividing by zero.
        float k = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        if (auto* r = d.GetComponent<eng::SpriteRenderer>()) {
            float s = size * (0.5f + 0.5f * k);
            r->size = {s, s};
            r->color = {1, 1, 1, 0.35f + 0.55f * k};
        }
    }
}

void ShotTrail::Reflect(eng::TypeBuilder<ShotTrail>& t) {
    t.Field("slingshot", &ShotTrail::slingshot)
        .Field("dot", &ShotTrail::dot)
        .Field("interval", &ShotTrail::interval)
        .Field("maxDots", &ShotTrail::maxDots)
        .Field("size", &ShotTrail::size)
        .Field("sortingLayerName", &ShotTrail::sortingLayerName)
        .Field("sortingOrder", &ShotTrail::sortingOrder)
        .Property("dotCount", [](const ShotTrail& s) { return s.dotCount(); });
}

PLONK_REGISTER(ShotTrail)

}  // namespace game
