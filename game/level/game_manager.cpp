/*
 * Runs one level from its first ball to the win or lose pop-up and on to what follows. Start
 * collects the balls and shares the list of pots with the slingshot; PotBurst shortens that list
 * and, on the last pot, works out IsLevelCompleted. FlightOver then brings the next ball or ends
 * the level, so the list and the flags must be settled before it runs. EndLevel stores the
 * campaign's progress, and WinningPopup records stars, pays coins and binds the buttons that
 * leave, replay or go on. StackManager carries the open panels and the kind of level across scene
 * loads.
 */
#include "game/level/game_manager.h"
#include "game/common/defs.h"

#include <algorithm>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/json_file.h"
#include "engine/storage/prefs.h"
#include "game/common/ui_util.h"
#include "game/common/wiring.h"
#include "game/level/game_process.h"
#include "game/level/level_progress.h"
#include "game/level/slingshot.h"
#include "game/level/start_level_screen.h"
#include "game/services/ad_manager.h"
#include "game/services/played_layout.h"
#include "game/services/score_manager.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"
#include "game/slingshot/camera_follow.h"

namespace game {

using eng::Handle;
using eng::Object;

eng::Slot<GameManager> GameManager::instance;

namespace {
SoundManager* Sound() {
    return SoundManager::Instance.get();
}
// Where the lose pop-up's two buttons stand when Continue is hidden (the win
// pop-up's spacing).
constexpr float kEvenButtonX = 110;
}  // namespace

void GameManager::Awake() {
    instance.FillIfEmpty(this);
    AdManager::ContinueLevel.FillIfEmpty(this, &GameManager::ContinueAfterVideo);
}

// The flag is set before play resumes, so that a win after the video pays no coins (see
// WinningPopup).
void GameManager::ContinueAfterVideo() {
    IfNotSeenRewarded = true;
    ContinueGame();
}

void GameManager::Start() {
    CurrentGameState = GameState::Start;
    if (SlingShot* s = slingshot.get()) s->SetEnabled(false);
    Birds.clear();
    for (Object* o : gameObject().world().FindGameObjectsWithTag("Bird")) Birds.emplace_back(o);
    if (GameProcess* builder = Needed(GameProcess::instance, "GameProcess", "GameManager"))
        Pigs = builder->SelectedPig;
    // The slingshot highlights from the same list.
    if (SlingShot* s = slingshot.get()) s->HighLightPigs = Pigs;
    ListenToThrows();
    ShowDragToStart();
    // The panel that led here was unloaded with the previous scene.
    if (StackManager* stack = StackManager::Instance.get())
        if (Object* panel = stack->Pop().get()) eng::Destroy(panel);
}

// Levels count from 1 and the array from 0: level 3 reads pulls[2] and needs at least three
// entries. `pull` is written only on success, and a table that is too short gives false without a
// warning.
bool GameManager::HintPull(eng::Vec2& pull) const {
    GameProcess* builder = GameProcess::instance.get();
    int level = builder ? builder->LevelNumber : 0;
    if (level < 1) return false;
    eng::JsonRead read = eng::ReadJsonFile(eng::AssetRoot() / "level_hints.json");
    if (read.status != eng::JsonRead::Status::Ok) {
        eng::Log::Warn("LEVEL", read.why.empty() ? "no level_hints.json" : read.why);
        return false;
    }
    const nlohmann::json* pulls =
        read.doc.is_object() && read.doc.contains("pulls") ? &read.doc["pulls"] : nullptr;
    if (!pulls || !pulls->is_array() || static_cast<int>(pulls->size()) < level) return false;
    const nlohmann::json& p = (*pulls)[static_cast<std::size_t>(level - 1)];
    // Checked before get<float>(), which throws on a value that is not a number.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        eng::Log::Warn("LEVEL", "level_hints.json: pull " + std::to_string(level) +
                                    " is not a pair of numbers");
        return false;
    }
    pull = {p[0].get<float>(), p[1].get<float>()};
    return true;
}

SlingshotCore* GameManager::Slingshot() const {
    return slingshot.get();
}

void GameManager::AnimateBirdToSlingshot() {
    if (SoundManager* s = Sound()) s->BallReady();
    CurrentGameState = GameState::BirdMovingToSlingshot;
    SlingShot* sling = slingshot.get();
    // currentBirdIndex must already name the ball to bring; it is checked, along with the
    // slingshot, before Birds is indexed.
    if (currentBirdIndex < 0 || currentBirdIndex >= static_cast<int>(Birds.size()) || !sling) {
        eng::Log::Warn("LEVEL", "no ball to bring to the slingshot");
        return;
    }
    Object* bird = Birds[static_cast<std::size_t>(currentBirdIndex)].get();
    Object* wait = sling->BirdWaitPosition.get();
    if (!bird || !wait) return;
    BringBall(*bird, *wait);
}

void GameManager::FlightOver() {
    if (CameraFollow* follow = cameraFollow.get()) follow->IsFollowing = false;
    // Worked out first, because a branch below clears WrongShoot and WinningPopup reads the result
    // to choose its words. A wrong hit is not given as the reason once the last pot is gone.
    LostToWrongPot = WrongShoot && !AllPigsDestroyed();
    // The level ends when no pot is left or this was the last ball: with three balls, that is
    // index 2.
    if (AllPigsDestroyed() || currentBirdIndex == static_cast<int>(Birds.size()) - 1) {
        EndLevel();
    } else if (!WrongShoot) {
        if (SlingShot* s = slingshot.get()) s->slingshotState = SlingshotState::Idle;
        ++currentBirdIndex;
        AnimateBirdToSlingshot();
    } else {
        WrongShoot = false;
        if (SoundManager* s = Sound()) s->LevelFailed();
        WinningPopup("Lose Screen");
        CurrentGameState = GameState::Lost;
    }
}

void GameManager::EndLevel() {
    if (Object* label = Result.get()) label->SetActive(true);
    if (IsLevelCompleted) {
        if (SoundManager* s = Sound()) s->LevelComplete();
        if (StackManager* stack = StackManager::Instance.get()) {
            // A local level leaves LevelIndex alone, so the line below stores it unchanged; a
            // campaign win at 4 stores 5.
            if (!stack->LocalLevel) stack->LevelIndex += 1;
            eng::Prefs::SetInt(PrefKey::CurrentLevel, stack->LevelIndex);
        }
        WinningPopup("Win Screen");
        CurrentGameState = GameState::Won;
    } else {
        if (SoundManager* s = Sound()) s->LevelFailed();
        WinningPopup("Lose Screen");
        CurrentGameState = GameState::Lost;
    }
}

void GameManager::PotBurst(const Handle<Object>& pot) {
    if (Pigs) {
        auto& pigs = *Pigs;
        pigs.erase(std::remove(pigs.begin(), pigs.end(), pot), pigs.end());
    }
    if (SlingShot* sling = slingshot.get()) {
        if (AllPigsDestroyed()) {
            auto& hits = sling->CheckingAllCorrect;
            // all_of is true for an empty list, so with no entries to check, clearing the pots is
            // enough to complete the level.
            IsLevelCompleted = std::all_of(hits.begin(), hits.end(), [](bool b) { return b; });
            if (GameProcess* builder = GameProcess::instance.get()) builder->OnOffPig->clear();
        } else {
            sling->HighLightPigsToDestroy();
        }
    }
    // Comes last, once the list and IsLevelCompleted are settled, as FlightOver and EndLevel
    // choose the outcome from them.
    TurnIsOver();
}

bool GameManager::AllPigsDestroyed() const {
    // A null list counts as cleared too.
    return !Pigs || Pigs->empty();
}

// PopUp is both the template's name under MainMenu and the outcome: exactly "Win Screen" is a win,
// and other text is treated as a loss.
void GameManager::WinningPopup(const std::string& PopUp) {
    StackManager* stack = StackManager::Instance.get();
    bool localLevel = stack && stack->LocalLevel;
    bool win = PopUp == "Win Screen";
    int paid = 0;  // coins won, shown on the pop-up
    if (win) {
        // The star first, then the coins: a crash in between may lose the
        // payout of a recorded win, never the star of a paid one.
        std::string level =
            std::to_string(localLevel ? stack->LocalLevelIndex : GameProcess::StoredLevel());
        int stars = 1;
        // One star plus one for each child still in the ball panel: two left give 3 stars, an
        // empty panel gives 1, and so does a level without a panel.
        if (GameProcess* builder = GameProcess::instance.get())
            if (Object* panel = builder->BirdPanel.get())
                stars = panel->transform().childCount() + 1;
        // A played layout is no campaign level: it has no stars to keep.
        if (LevelProgress* progress = LevelProgress::Instance.get();
            progress && !PlayedLayout::Active())
            progress->SaveProgress(level, stars);
        // Coins are paid only for a campaign win that was not continued after a video. The stake
        // comes back doubled, so 50 pays 100.
        if (!localLevel && !IfNotSeenRewarded)
            if (ScoreManager* coins = ScoreManager::instace.get())
                // No stake was taken when the level was started directly: nothing to pay.
                if (int stake = StartLevelScreen::Instance.Stake(); stake > 0) {
                    paid = stake * 2;
                    coins->IncreaseCurrentScore(paid);
                }
    }
    if (SoundManager* s = Sound()) s->PlayPopUpSound();
    Object* popup = OpenPanel("MainMenu/" + PopUp, "WinOrLosePopup", PopupParent(), true);
    // The star and the coins are dealt with by now, so a template that cannot be made costs only
    // the pop-up.
    if (!popup) return;
    WinOrLosePopup = popup;
    if (stack) stack->Push(popup);
    BindButton(popup, "Content/Image/Home", Call(this, &GameManager::GoToHome));
    if (!win) {
        if (Object* cont = popup->Find("Content/Image/Continue")) cont->SetActive(false);
        // The two buttons left sit evenly about the middle.
        for (auto [path, x] : {std::pair{"Content/Image/Home", -kEvenButtonX},
                               std::pair{"Content/Image/Replay", kEvenButtonX}})
            if (Object* button = popup->Find(path)) {
                // Only x changes: Home goes to -110 and Replay to 110, each at the height its
                // template gave it.
                eng::Vec2 at = button->transform().anchoredPosition();
                button->transform().SetAnchoredPosition({x, at.y});
            }
        if (LostToWrongPot) {
            SetText(popup->Find("Content/Header/Title"), eng::Tx("Wrong pot!"));
            SetText(popup->Find("Content/Message"),
                    eng::Tx("Only the glowing pot counts: hitting any other one ends the level."));
        }
        BindButton(popup, "Content/Image/Replay", Call(this, &GameManager::ReplayLevel));
    } else {
        if (paid > 0) {
            if (Object* coins = popup->Find("Content/Coins")) {
                coins->SetActive(true);
                SetText(coins->Find("Count"), "+" + std::to_string(paid));
                if (Object* message = popup->Find("Content/Message")) message->SetActive(false);
            }
        }
        BindButton(popup, "Content/Image/Next", Call(this, &GameManager::GoToNext));
    }
}

void GameManager::GoToHome() {
    eng::Destroy(WinOrLosePopup.get());
    StackManager* stack = StackManager::Instance.get();
    if (stack) stack->Clear();
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    // StackManager outlives the scene, so LocalLevel left set would make the next campaign level
    // count as local, with no coins and no advance of LevelIndex.
    if (stack) stack->LocalLevel = false;
    if (GameManager* gm = instance.get()) gm->IfNotSeenRewarded = false;
    LeaveLevel(gameObject().world());
}

void GameManager::ReplayLevel() {
    StackManager* stack = StackManager::Instance.get();
    if (!stack || !stack->LocalLevel) {
        GoToNext();  // a campaign level is staked again
        return;
    }
    // Emptied before the scene goes, as the stack would otherwise still hold panels that were
    // unloaded with it.
    stack->Clear();
    gameObject().world().LoadScene(SceneIndex::Level);
}

void GameManager::GoToNext() {
    Object* screen = OpenPanel("MainMenu/StartLevelScreen", "StartScreen", PopupParent(), false);
    if (!screen) return;
    StartScreen = screen;
    if (StackManager* stack = StackManager::Instance.get()) stack->Push(screen);
}

// Play goes on in the same scene: Pigs is left as it is, so pots already burst stay gone and only
// the balls are renewed.
void GameManager::ContinueGame() {
    if (StackManager* stack = StackManager::Instance.get()) stack->BackBtnPress();
    GenerateThreeBird();
}

void GameManager::GenerateThreeBird() {
    Birds.clear();
    GameProcess* builder = GameProcess::instance.get();
    eng::Transform* panel =
        builder && builder->BirdPanel ? &builder->BirdPanel->transform() : nullptr;
    for (int i = 0; i < 3; ++i) {
        Object* bird = Spawn("GamePlay/redBird");
        // A ball that cannot be made is skipped; FlightOver goes by Birds.size(), so with two
        // balls the level ends after index 1.
        if (!bird) continue;
        bird->transform().SetParent(panel, true);
        bird->SetName("redBird" + std::to_string(i));
        // The same tag that Start searches for.
        bird->SetTag("Bird");
        Birds.emplace_back(bird);
    }
    if (SlingShot* s = SlingShot::Instance.get()) s->slingshotState = SlingshotState::Idle;
    CurrentGameState = GameState::Start;
    // Must go back to 0 with the new list: an index left at 2 would make the next ball count as
    // the last of three.
    currentBirdIndex = 0;
}

void GameManager::Reflect(eng::TypeBuilder<GameManager>& t) {
    ReflectController(t);
    t.Field("IsLevelCompleted", &GameManager::IsLevelCompleted)
        .Field("slingshot", &GameManager::slingshot)
        .Field("WrongShoot", &GameManager::WrongShoot)
        .Field("LostToWrongPot", &GameManager::LostToWrongPot)
        .Field("IfNotSeenRewarded", &GameManager::IfNotSeenRewarded)
        .Property("Pigs", [](const GameManager& g) { return g.Pigs; })
        .Method("ContinueGame", &GameManager::ContinueGame);
}

PLONK_REGISTER(GameManager)

}  // namespace game
