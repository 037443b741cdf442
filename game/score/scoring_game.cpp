/*
 * Runs two independent loops of score mode: balls brought to the slingshot, and clues placed for
 * the score. Start shuffles the deck and places the first clue; after that each LoadClue refills
 * the countdown, writes the score and steps through the deck. For the balls, OnCameraHome resets
 * the camera and the slingshot, then AnimateBirdToSlingshot makes a new ball and has it brought
 * over.
 */
#include "game/score/scoring_game.h"

#include <string>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/common/ui_util.h"
#include "game/score/result_screen.h"
#include "game/score/slingshot_score.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"
#include "game/slingshot/camera_follow.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<ScoringGame> ScoringGame::instance;

namespace {
SoundManager* Sound() {
    return SoundManager::Instance.get();
}
}  // namespace

void ScoringGame::Awake() {
    instance.FillIfEmpty(this);
}

void ScoringGame::Start() {
    CurrentGameState = GameState::Start;
    if (SlingShotScore* s = slingshot.get()) s->SetEnabled(false);
    ListenToThrows();
    if (!DifferentClue) DifferentClue = eng::MakeList<eng::TemplateRef>();
    // Shared, so shuffling reorders DifferentClue too. It has to be set before SuffleList and
    // LoadClue, which both dereference it.
    LoadClueObject = DifferentClue;
    SuffleList();
    LoadClue();
    ShowDragToStart();
}

void ScoringGame::SuffleList() {
    auto& deck = *LoadClueObject;
    // Each position swaps with one drawn from itself onwards, so the positions already passed are
    // settled. An empty deck skips the loop.
    for (int i = 0; i < static_cast<int>(deck.size()); ++i) {
        eng::TemplateRef held = deck[static_cast<std::size_t>(i)];
        int j = eng::Random::Range(i, static_cast<int>(deck.size()));
        deck[static_cast<std::size_t>(i)] = deck[static_cast<std::size_t>(j)];
        deck[static_cast<std::size_t>(j)] = held;
    }
}

void ScoringGame::LoadClue() {
    // The member ResultScreen hides the class of the same name in here, hence the game:: below.
    if (Object* holder = ResultScreen.get())
        if (auto* countdown = holder->GetComponent<game::ResultScreen>()) {
            countdown->IsTimerStart = false;
            countdown->StartTimer();
        }
    // Written before the count goes up, so the clue about to be placed is not yet scored: the
    // first call shows 0 and leaves SmashCoconut at 1, the second shows 1.
    SetText(Result.get(), std::to_string(SmashCoconut));
    auto& deck = *LoadClueObject;
    if (deck.empty()) {
        // Nothing to place: the countdown runs out and ends the game.
        eng::Log::Warn("SCORE", "the clue deck is empty; no clue placed");
        return;
    }
    Object* holder = Parent.get();
    eng::Instantiate(deck[static_cast<std::size_t>(ClueCount)],
                     holder ? &holder->transform() : nullptr, false);
    ++ClueCount;
    ++SmashCoconut;
    // With 3 clues the positions run 0, 1, 2, then the deck is reshuffled and starts at 0 again.
    // ClueCount so stays below the deck's size, and the same clue may come twice running across a
    // reshuffle.
    if (ClueCount == static_cast<int>(deck.size())) {
        SuffleList();
        ClueCount = 0;
    }
}

void ScoringGame::GenerateBird() {
    // Cleared first, so the list holds one ball at most and is empty after a failed spawn, which
    // AnimateBirdToSlingshot tests for.
    Birds.clear();
    Object* bird = Spawn("GamePlay/redBird");
    if (!bird) return;
    bird->transform().SetParent(BirdPanel ? &BirdPanel->transform() : nullptr, true);
    bird->SetName("redBird");
    bird->SetTag("Bird");
    Birds.emplace_back(bird);
}

SlingshotCore* ScoringGame::Slingshot() const {
    return slingshot.get();
}

void ScoringGame::AnimateBirdToSlingshot() {
    if (SoundManager* s = Sound()) s->BallReady();
    GenerateBird();
    CurrentGameState = GameState::BirdMovingToSlingshot;
    SlingShotScore* sling = slingshot.get();
    Object* bird = Birds.empty() ? nullptr : Birds[0].get();
    Object* wait = sling ? sling->BirdWaitPosition.get() : nullptr;
    if (!bird || !wait) {
        eng::Log::Warn("SCORE", "no ball or no slingshot to bring it to");
        return;
    }
    BringBall(*bird, *wait);
}

void ScoringGame::OnCameraHome() {
    if (CameraFollow* f = cameraFollow.get()) f->IsFollowing = false;
    if (SlingShotScore* s = slingshot.get()) s->slingshotState = SlingshotState::Idle;
    AnimateBirdToSlingshot();
}

void ScoringGame::Reflect(eng::TypeBuilder<ScoringGame>& t) {
    ReflectController(t);
    t.Field("slingshot", &ScoringGame::slingshot)
        .Field("BirdPanel", &ScoringGame::BirdPanel)
        .Field("DifferentClue", &ScoringGame::DifferentClue)
        .Field("Parent", &ScoringGame::Parent)
        .Field("ResultScreen", &ScoringGame::ResultScreen)
        .Field("SmashCoconut", &ScoringGame::SmashCoconut)
        .Property("ClueCount", [](const ScoringGame& g) { return g.ClueCount; })
        .Method("LoadClue", &ScoringGame::LoadClue);
}

PLONK_REGISTER(ScoringGame)

}  // namespace game
