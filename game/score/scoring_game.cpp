#include "game/score/scoring_game.h"

#include <string>

#include "engine/assets/templates.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/common/ui_util.h"
#include "game/score/result_screen.h"
#include "game/score/slingshot_score.h"
#include "game/services/settings_manager.h"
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
const eng::Vec3 kCameraHome{0, 0, -10};
}  // namespace

void ScoringGame::Awake() {
    instance.FillIfEmpty(this);
}

void ScoringGame::Start() {
    CurrentGameState = GameState::Start;
    if (SlingShotScore* s = slingshot.get()) {
        s->SetEnabled(false);
        // Unsubscribe first, so the handler is there exactly once.
        eng::EventKey key{id(), "Slingshot_BirdThrown"};
        s->BirdThrown.Unsubscribe(key);
        Handle<ScoringGame> self(this);
        s->BirdThrown.Subscribe(key, [self](eng::Component* sender) {
            if (ScoringGame* g = self.get()) g->Slingshot_BirdThrown(sender);
        });
    }
    if (!DifferentClue) DifferentClue = eng::MakeList<eng::TemplateRef>();
    LoadClueObject = DifferentClue;
    SuffleList();
    LoadClue();
    ShowDragToStart();
}

eng::Transform* ScoringGame::PopupParent() const {
    Object* label = Result.get();
    return label ? label->transform().parent() : nullptr;
}

void ScoringGame::SuffleList() {
    auto& deck = *LoadClueObject;
    for (int i = 0; i < static_cast<int>(deck.size()); ++i) {
        eng::TemplateRef held = deck[static_cast<std::size_t>(i)];
        int j = eng::Random::Range(i, static_cast<int>(deck.size()));
        deck[static_cast<std::size_t>(i)] = deck[static_cast<std::size_t>(j)];
        deck[static_cast<std::size_t>(j)] = held;
    }
}

void ScoringGame::LoadClue() {
    if (Object* holder = ResultScreen.get())
        if (auto* countdown = holder->GetComponent<game::ResultScreen>()) {
            countdown->IsTimerStart = false;
            countdown->StartTimer();
        }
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
    if (ClueCount == static_cast<int>(deck.size())) {
        SuffleList();
        ClueCount = 0;
    }
}

void ScoringGame::GenerateBird() {
    Birds.clear();
    Object* bird = Spawn("GamePlay/redBird");
    if (!bird) return;
    bird->transform().SetParent(BirdPanel ? &BirdPanel->transform() : nullptr, true);
    bird->SetName("redBird");
    bird->SetTag("Bird");
    Birds.emplace_back(bird);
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
    eng::Vec3 w = wait->transform().position();
    eng::Vec3 b = bird->transform().position() / 10;
    double duration = eng::Distance(b.xy(), w.xy()) / 10;
    Handle<ScoringGame> self(this);
    eng::tweens::Move(*bird, w, duration).OnComplete([self] {
        ScoringGame* g = self.get();
        if (!g) return;
        SlingShotScore* s = g->slingshot.get();
        if (!s || g->Birds.empty()) return;
        s->SetEnabled(true);
        s->BirdToThrow = g->Birds[static_cast<std::size_t>(g->currentBirdIndex)];
    });
}

void ScoringGame::Slingshot_BirdThrown(eng::Component*) {
    CameraFollow* follow = cameraFollow.get();
    if (!follow || Birds.empty()) return;
    follow->BirdToFollow = Birds[static_cast<std::size_t>(currentBirdIndex)];
    follow->IsFollowing = true;
}

void ScoringGame::AnimateCameraToStartPosition() {
    eng::Camera* cam = eng::Camera::main();
    CameraFollow* follow = cameraFollow.get();
    if (!cam || !follow) return;
    double duration =
        eng::Distance(cam->transform().position().xy(), follow->StartingPosition.xy()) / 10;
    if (duration == 0) duration = 0.1;
    Handle<ScoringGame> self(this);
    eng::tweens::Move(cam->gameObject(), kCameraHome, duration).OnComplete([self] {
        ScoringGame* g = self.get();
        if (!g) return;
        if (CameraFollow* f = g->cameraFollow.get()) f->IsFollowing = false;
        if (SlingShotScore* s = g->slingshot.get()) s->slingshotState = SlingshotState::Idle;
        g->AnimateBirdToSlingshot();
    });
}

void ScoringGame::Update() {
    switch (CurrentGameState) {
        case GameState::Start:
            AnimateBirdToSlingshot();
            break;
        case GameState::Playing:
            if (SlingShotScore* s = slingshot.get();
                s && s->slingshotState == SlingshotState::BirdFlying) {
                s->SetEnabled(false);
                AnimateCameraToStartPosition();
                CurrentGameState = GameState::BirdMovingToSlingshot;
            }
            break;
        default:
            break;
    }
}

void ScoringGame::ShowDragToStart() {
    OpenPanel("GamePlay/TapToStart", "ShowDragToStart", PopupParent(), true);
}

void ScoringGame::CreateSettingPanel() {
    if (SoundManager* s = Sound()) s->PlayUIClickSound();
    Object* panel = OpenPanel("GameComplete/SettingPanel", "SettingPanel", PopupParent(), true);
    if (!panel) return;
    SettingPanel = panel;
    if (SettingManager* settings = SettingManager::instance.get())
        settings->SettingButtonOpenAnim();
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(panel);
}

void ScoringGame::Reflect(eng::TypeBuilder<ScoringGame>& t) {
    t.Field("Result", &ScoringGame::Result)
        .Field("cameraFollow", &ScoringGame::cameraFollow)
        .Field("slingshot", &ScoringGame::slingshot)
        .Field("CurrentGameState", &ScoringGame::CurrentGameState)
        .Field("BirdPanel", &ScoringGame::BirdPanel)
        .Field("DifferentClue", &ScoringGame::DifferentClue)
        .Field("Parent", &ScoringGame::Parent)
        .Field("ResultScreen", &ScoringGame::ResultScreen)
        .Field("SmashCoconut", &ScoringGame::SmashCoconut)
        .Property("currentBirdIndex", [](const ScoringGame& g) { return g.currentBirdIndex; })
        .Property("Birds", [](const ScoringGame& g) { return g.Birds; })
        .Property("ClueCount", [](const ScoringGame& g) { return g.ClueCount; })
        .Property("SettingPanel", [](const ScoringGame& g) { return g.SettingPanel; })
        .Method("LoadClue", &ScoringGame::LoadClue)
        .Method("CreateSettingPanel", &ScoringGame::CreateSettingPanel);
}

PLONK_REGISTER(ScoringGame)

}  // namespace game
