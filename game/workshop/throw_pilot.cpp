/*
 * Feeds the game's own input with a recorded throw: a small state machine, stepped once per frame
 * by Update, moves the pointer to the ball, presses, pulls and releases, in turn for each pull.
 * StartThrowReplay is called before the level scene loads; the object then idles until a
 * GameManager appears and destroys itself once that has gone again. While it plays, the global
 * random chooser is replaced, so both finishing and OnDestroy clear it.
 */
#include "game/workshop/throw_pilot.h"

#include <memory>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/common/bird.h"
#include "game/level/game_manager.h"
#include "game/level/slingshot.h"

namespace game::workshop {

namespace {
eng::Vec2 ScreenOf(eng::Vec2 world) {
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->WorldToScreenPoint({world.x, world.y, 0}).xy() : eng::Vec2{};
}
}  // namespace

void StartThrowReplay(const ProofFault& fault) {
    eng::Object& o = eng::CurrentWorld().CreateObject("ThrowPilot");
    eng::CurrentWorld().DontDestroyOnLoad(o);
    o.AddComponent<ThrowPilot>()->Fly(fault);
}

void ThrowPilot::Fly(const ProofFault& fault) {
    fault_ = fault;
    next_ = 0;
    phase_ = Phase::Ready;
    throwsLeft = static_cast<int>(fault.pulls.size());
    // The game's target choices answered as the prover answered them.
    auto answers = std::make_shared<std::vector<int>>(fault.choices);
    // The counter is shared, so copies of the lambda go on from one position; once the answers run
    // out, each choice is 0.
    auto used = std::make_shared<std::size_t>(0);
    eng::Random::SetChooser(
        [answers, used](int, int) { return *used < answers->size() ? (*answers)[(*used)++] : 0; });
}

void ThrowPilot::OnDestroy() {
    eng::Random::SetChooser({});
}

void ThrowPilot::Update() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        // Gone with the level scene (after it was seen): the replay is over.
        if (seenLevel_) eng::Destroy(&gameObject());
        return;
    }
    seenLevel_ = true;
    SlingShot* sling = gm->slingshot.get();
    if (!sling || next_ >= fault_.pulls.size()) {
        // Cleared once on entering Done, which only Fly leaves; the object itself stays until the
        // level's GameManager goes.
        if (phase_ != Phase::Done) eng::Random::SetChooser({});
        phase_ = Phase::Done;
        return;
    }
    eng::Object* ball = sling->BirdToThrow.get();
    switch (phase_) {
        case Phase::Ready: {
            auto* bird = ball ? ball->GetComponent<Bird>() : nullptr;
            if (gm->CurrentGameState == GameState::BirdMovingToSlingshot && sling->enabled() &&
                sling->slingshotState == SlingshotState::Idle && bird &&
                bird->State() == BirdState::BeforeThrown) {
                phase_ = Phase::Waiting;
                count_ = next_ < fault_.waits.size() ? fault_.waits[next_] : 0;
            }
            break;
        }
        case Phase::Waiting:
            // A wait of 2 lets two updates pass and presses on the third; with no ball then, it
            // presses as soon as there is one.
            if (count_-- > 0 || !ball) break;
            eng::Input::SetPointerPosition(ScreenOf(ball->transform().position().xy()));
            eng::Input::SetPointerDown(true);
            phase_ = Phase::Pulling;
            break;
        case Phase::Pulling:
            eng::Input::SetPointerPosition(ScreenOf(fault_.pulls[next_]));
            count_ = next_ < fault_.holds.size() ? fault_.holds[next_] : 4;
            phase_ = Phase::Holding;
            break;
        case Phase::Holding:
            // A hold of 4 releases on the fourth update after the pull.
            if (--count_ > 0) break;
            eng::Input::SetPointerDown(false);
            ++next_;
            throwsLeft = static_cast<int>(fault_.pulls.size() - next_);
            phase_ = Phase::Ready;
            break;
        case Phase::Done:
            break;
    }
}

void ThrowPilot::Reflect(eng::TypeBuilder<ThrowPilot>& t) {
    t.Field("throwsLeft", &ThrowPilot::throwsLeft);
}

PLONK_REGISTER(ThrowPilot)

}  // namespace game::workshop
