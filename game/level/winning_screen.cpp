/*
 * Turns the balls left over into stars and plays them in one after another before offering the way
 * out. Start fixes the count and launches ShowStarAnimation, which paces the calls to Fly and ends
 * with ShowButtons. Each star's sparkle runs in a routine of its own, so its one-second life does
 * not hold up the next star.
 */
#include "game/level/winning_screen.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "game/common/ui_util.h"
#include "game/level/game_process.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<WinningScreen> WinningScreen::Instance;

void WinningScreen::Start() {
    Instance.FillIfEmpty(this);
    int left = 0;
    // The children of the ball panel are the balls left, so two of them make three stars. With no
    // builder or panel the count stays 0 and one star is shown.
    if (GameProcess* builder = GameProcess::instance.get())
        if (Object* panel = builder->BirdPanel.get()) left = panel->transform().childCount();
    NoOfStar = left + 1;
    StartCoroutine(ShowStarAnimation(NoOfStar));
}

void WinningScreen::Fly(int i) {
    Handle<Object> star = i == 1 ? ActualStar1 : i == 2 ? ActualStar2 : ActualStar3;
    Handle<Object> slot = i == 1 ? Star1 : i == 2 ? Star2 : Star3;
    if (SoundManager* s = SoundManager::Instance.get()) s->StarComimng();
    // A missing star or slot skips only the flight; the chime has already played.
    if (star && slot) eng::tweens::AnchorPos(*star, slot->transform().anchoredPosition(), 0.3);
    StartCoroutine(ShowParticle(star));
}

eng::Routine WinningScreen::ShowStarAnimation(int Count) {
    co_await eng::Wait(1);
    Fly(1);
    if (Count == 3 || Count == 2) {
        co_await eng::Wait(0.3);
        Fly(2);
        if (Count == 3) {
            co_await eng::Wait(0.3);
            Fly(3);
        }
    }
    // Reached as soon as the last star sets off, so the buttons appear while its 0.3 s flight is
    // still under way.
    ShowButtons();
}

void WinningScreen::ShowButtons() {
    StackManager* stack = StackManager::Instance.get();
    const bool replay = stack && stack->LocalLevel;
    if (Object* home = Home.get()) {
        home->SetActive(true);
        // A replay has no Next: its lone button sits in the middle.
        if (replay) {
            eng::Vec2 at = home->transform().anchoredPosition();
            // Only x changes, so the button keeps its height.
            home->transform().SetAnchoredPosition({0, at.y});
        }
    }
    if (!replay)
        if (Object* next = Next.get()) next->SetActive(true);
}

eng::Routine WinningScreen::ShowParticle(Handle<Object> Parent) {
    Object* parent = Parent.get();
    Object* sparkle =
        parent ? OpenPanel("GameComplete/StarParticle", "StarParticle", &parent->transform(), false)
               : nullptr;
    // The pop-up may go away during the wait, taking the sparkle with it. A handle can tell; a raw
    // pointer kept across co_await could dangle.
    Handle<Object> h(sparkle);
    co_await eng::Wait(1);
    eng::Destroy(h.get());
}

void WinningScreen::Reflect(eng::TypeBuilder<WinningScreen>& t) {
    t.Field("NoOfStar", &WinningScreen::NoOfStar)
        .Field("ActualStar1", &WinningScreen::ActualStar1)
        .Field("ActualStar2", &WinningScreen::ActualStar2)
        .Field("ActualStar3", &WinningScreen::ActualStar3)
        .Field("Star1", &WinningScreen::Star1)
        .Field("Star2", &WinningScreen::Star2)
        .Field("Star3", &WinningScreen::Star3)
        .Field("Home", &WinningScreen::Home)
        .Field("Next", &WinningScreen::Next);
}

PLONK_REGISTER(WinningScreen)

}  // namespace game
