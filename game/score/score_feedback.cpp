/*
 * Turns two values that other code changes into feedback by polling them every frame. RisingScore
 * compares the number on the score label with that of the frame before and floats a "+N" for a
 * rise; CountdownUrgency reads ResultScreen's timer, swaps the bar's sprite and asks for ticks
 * near the end. Neither changes the score or the timer, and both remember what they last saw, so
 * that one change acts once.
 */
#include "game/score/score_feedback.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/common/motion.h"
#include "game/score/result_screen.h"
#include "game/services/sound_manager.h"

namespace game {

using eng::Object;

namespace {
constexpr float kShadowAlpha = 0.7f;
}  // namespace

// Falls back to last_ when the label is gone or holds no number, so Update sees no change and
// shows no "+N".
int RisingScore::Shown() const {
    Object* o = label.get();
    auto* text = o ? o->GetComponent<eng::Text>() : nullptr;
    if (!text) return last_;
    int n = 0;
    const std::string& s = text->text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() ? n : last_;
}

void RisingScore::Start() {
    // The number already on the label counts as known and is not announced as a gain.
    last_ = Shown();
}

void RisingScore::Update() {
    int now = Shown();
    // A rise from 4 to 6 between two frames gives a single "+2"; a fall only moves last_.
    if (now > last_) Pop(now - last_);
    last_ = now;

    Object* plus = plus_.get();
    if (!plus) return;
    age_ += static_cast<float>(eng::DeltaTime());
    // Past this test age_ is below duration, so the division further down has a divisor above zero
    // and k stays below 1.
    if (age_ >= duration) {
        eng::Destroy(plus);
        return;
    }
    if (ReduceMotion()) return;  // stands still, fully shown
    float k = age_ / duration;
    // Fast at first, then slowing. With rise 40 and k 0.5, eased is 0.75 and the height -20 + 30 =
    // 10, while the face's alpha is 0.75.
    float eased = 1 - (1 - k) * (1 - k);
    plus->transform().SetAnchoredPosition({from_.x, from_.y + rise * eased});
    if (auto* text = plus->GetComponent<eng::Text>()) text->color.a = kShadowAlpha * (1 - k * k);
    if (eng::Transform* face = plus->transform().GetChild(0))
        if (auto* text = face->gameObject().GetComponent<eng::Text>()) text->color.a = 1 - k * k;
}

void RisingScore::Pop(int gained) {
    // A gain that comes while the last "+N" is still up replaces it, so two never overlap.
    eng::Destroy(plus_.get());
    Object* source = label.get();
    if (!source) return;
    // Just right of the score box, rising from below its middle to above it.
    Object& plus = gameObject().world().CreateObject("Plus", &transform());
    auto& t = plus.transform();
    t.MakeRect();
    t.SetAnchors({1, 0.5f}, {1, 0.5f});
    t.SetSizeDelta({100, 50});
    from_ = {55, -rise / 2};
    // With reduced motion it stands beside the score's middle instead.
    t.SetAnchoredPosition(ReduceMotion() ? eng::Vec2{55, 0} : from_);
    // A dark copy a little below and right of the gold face, so the number
    // reads on the sky and on a white cloud alike.
    auto write = [&](Object& o, eng::Color color) {
        auto* text = o.AddComponent<eng::Text>();
        text->text = "+" + std::to_string(gained);
        text->fontSize = 40;
        text->bold = true;
        text->wrap = false;
        text->alignment = eng::TextAnchor::MiddleCenter;
        text->color = color;
    };
    write(plus, {0.30f, 0.16f, 0.05f, kShadowAlpha});
    Object& face = gameObject().world().CreateObject("Face", &t);
    face.transform().MakeRect();
    face.transform().SetAnchors({0, 0}, {1, 1});
    face.transform().SetSizeDelta({0, 0});
    face.transform().SetAnchoredPosition({-3, 3});
    write(face, {1.0f, 0.84f, 0.25f, 1});
    plus_ = &plus;
    age_ = 0;
}

void RisingScore::Reflect(eng::TypeBuilder<RisingScore>& t) {
    t.Field("label", &RisingScore::label)
        .Field("rise", &RisingScore::rise)
        .Field("duration", &RisingScore::duration);
}

void CountdownUrgency::Start() {
    if (auto* image = GetComponent<eng::Image>()) normal_ = image->sprite;
}

void CountdownUrgency::Update() {
    ResultScreen* r = ResultScreen::Instance.get();
    const float left = r ? r->TimerValue : 0;
    const bool running = r && r->IsTimerStart && !r->IsGameOver;
    const bool urgent = running && left > 0 && left <= urgentFrom;
    // The sprite is written only when the state flips, which also brings the bar's own sprite back
    // after a refill.
    if (urgent != urgent_)
        if (auto* image = GetComponent<eng::Image>())
            image->sprite = urgent ? urgentSprite : normal_;
    urgent_ = urgent;
    if (!urgent) {
        // A refill starts the count afresh.
        if (!running || left > urgentFrom) lastTick_ = 0;
        return;
    }
    // Rounding up names the second under way: 4.3 gives 5, 4.0 gives 4, 0.2 gives 1. A held
    // countdown repeats its number and stays quiet.
    int second = static_cast<int>(std::ceil(left));
    if (second != lastTick_) {
        lastTick_ = second;
        if (SoundManager* s = SoundManager::Instance.get()) s->CountdownTick();
    }
}

void CountdownUrgency::Reflect(eng::TypeBuilder<CountdownUrgency>& t) {
    t.Field("urgentFrom", &CountdownUrgency::urgentFrom)
        .Field("urgentSprite", &CountdownUrgency::urgentSprite)
        .Property("urgent", [](const CountdownUrgency& c) { return c.urgent(); });
}

PLONK_REGISTER(RisingScore)
PLONK_REGISTER(CountdownUrgency)

}  // namespace game
