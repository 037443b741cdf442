/*
 * Runs the countdown of a score-mode round and everything that follows when it runs out.
 * StartTimer refills the clock, Update drains it while nothing covers play, and GameOverByTime
 * hands over to ShowResult, which hides play and builds the pop-up with its score, record and
 * buttons. IsGameOver bars StartTimer from then on, until KeepPlaying clears it and has a new clue
 * placed. The WinningScreen handle ties the later steps together: the video offer is refreshed
 * through it, and every way out of the pop-up destroys it.
 */
#include "game/score/result_screen.h"
#include "game/common/defs.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/common/assist.h"
#include "game/common/ui_util.h"
#include "game/score/coconut.h"
#include "game/score/scoring_game.h"
#include "game/score/slingshot_score.h"
#include "game/services/ad_manager.h"
#include "game/services/score_manager.h"
#include "game/services/share_capture_image.h"
#include "game/services/sound_manager.h"
#include "game/services/stack_manager.h"
#include "game/slingshot/back_button.h"

namespace game {

using eng::Object;

eng::Slot<ResultScreen> ResultScreen::Instance;

namespace {
// Null when the handle is empty or the object has no image; callers then skip the drawing, and the
// clock runs on without a bar.
eng::Image* Bar(const eng::Handle<Object>& timer) {
    Object* o = timer.get();
    return o ? o->GetComponent<eng::Image>() : nullptr;
}

// The score the label shows; 0 when it shows no number.
int ShownScore() {
    ScoringGame* g = ScoringGame::instance.get();
    Object* label = g ? g->Result.get() : nullptr;
    eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr;
    // The text may sit on the label itself or on its child "Text"; the label's own comes first.
    if (!text && label)
        if (Object* child = label->Find("Text")) text = child->GetComponent<eng::Text>();
    if (!text) return 0;
    int score = 0;
    const std::string& s = text->text;
    // Reads the number at the very start of the text: "12 x" gives 12, while an empty text, a
    // leading letter or a number too big for an int sets an error and gives 0.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), score);
    return ec == std::errc() ? score : 0;
}

// Targets hit whose burst is still running: each will place the next clue
// and raise the label when it ends.
int TargetsBursting(eng::World& world) {
    int n = 0;
    for (eng::Component* c : world.ComponentsOf<Coconut>()) {
        // Only a clue's target brings the next clue, so other bursting coconuts add nothing to the
        // score.
        auto* coconut = eng::ComponentCast<Coconut>(c);
        if (coconut && !coconut->destroyed() && coconut->IsLoadClue && coconut->Bursting()) ++n;
    }
    return n;
}
}  // namespace

void ResultScreen::Start() {
    Instance.FillIfEmpty(this);
    AdManager::KeepPlaying.FillIfEmpty(this, &ResultScreen::KeepPlaying);
    AdManager::KeepPlayingSkipped.FillIfEmpty(this, &ResultScreen::VideoClosedEarly);
}

void ResultScreen::OnDestroy() {
    eng::Platform::SetTimedRound(false);
    // A keep-playing request still raised as the scene goes has nobody to
    // answer it.
    if (StackManager* stack = StackManager::Instance.get()) stack->IsKeepPlaying = false;
}

void ResultScreen::StartTimer() {
    // A target still bursting as time runs out has its next clue placed later, and LoadClue then
    // calls this; without the guard the clock would run again behind the result.
    if (IsGameOver) return;
    if (eng::Image* bar = Bar(Timer)) bar->fillAmount = 0;
    // Set here and not cleared by later refills, so one longer countdown marks the whole round,
    // even if the setting is switched off afterwards.
    if (TimeToSpare()) spare_ = true;
    const float full = TimeToSpare() ? kFullTime * kTimeToSpareFactor : kFullTime;
    // Both values start equal, so the bar's share begins at 1; with 5 s left of 20 the fill is
    // 0.25.
    TimerValue = full;
    FullTimer = full;
    IsTimerStart = true;
}

void ResultScreen::StopTimer() {
    IsTimerStart = false;
}

bool ResultScreen::PlayCovered() const {
    BackBtnController* back = BackBtnController::Instance.get();
    if (back && back->QuestionOpen()) return true;
    // Entries whose panel went with an earlier scene cover nothing.
    if (StackManager* stack = StackManager::Instance.get())
        for (const auto& panel : stack->stack)
            if (panel) return true;
    return false;
}

void ResultScreen::Update() {
    // Refreshed each frame because a video can finish loading while the pop-up is open. It stands
    // before the early return below, since the clock is stopped by then.
    if (WinningScreen) ShowVideoOffer();
    // A round whose clock runs waits for the player when the game comes
    // back from the background.
    const bool running = IsTimerStart && !PlayCovered();
    eng::Platform::SetTimedRound(running);
    if (!running) return;
    TimerValue -= static_cast<float>(eng::DeltaTime());
    if (TimerValue > 0)
        if (eng::Image* bar = Bar(Timer)) bar->fillAmount = TimerValue / FullTimer;
    // At exactly 0 neither branch runs and the next frame ends the game. With 0.01 s left, a frame
    // of 0.016 s gives -0.006 and ends it at once.
    if (TimerValue < 0) GameOverByTime();
}

void ResultScreen::GameOverByTime() {
    eng::Log::Write("GameOverDueToTimer");
    // Both flags are set before the result is built, so nothing can restart the clock from here
    // on.
    IsTimerStart = false;
    IsGameOver = true;
    eng::Platform::SetTimedRound(false);
    ShowResult();
}

// Hides the slingshot and the balls' panel instead of destroying them, so that KeepPlaying can
// show the same objects again.
void ResultScreen::SetPlayVisible(bool visible) {
    ScoringGame* g = ScoringGame::instance.get();
    if (!g) return;
    if (SlingShotScore* s = g->slingshot.get()) s->gameObject().SetActive(visible);
    if (Object* panel = g->BirdPanel.get()) panel->SetActive(visible);
}

void ResultScreen::ShowResult() {
    if (SoundManager* s = SoundManager::Instance.get()) s->LevelFailed();
    SetPlayVisible(false);
    if (SlingShotScore* s = SlingShotScore::Instance.get())
        for (auto& dot : s->temp)
            if (Object* o = dot.get()) o->SetActive(false);

    ScoringGame* g = ScoringGame::instance.get();
    Object* popup = Spawn("MainMenu/ShareScore");
    if (!popup) return;
    popup->SetName("WinningScreen");
    popup->transform().SetParent(g ? g->PopupParent() : nullptr, false);
    // Kept before the first ShowVideoOffer call, which does nothing while this handle is empty.
    WinningScreen = popup;
    StackManager* stack = StackManager::Instance.get();
    if (stack) stack->Push(popup);

    // A label showing 7 with one clue target still bursting gives 8.
    int score = ShownScore() + TargetsBursting(gameObject().world());
    // The label says what the result says, not only once the bursts end.
    if (g) SetText(g->Result.get(), std::to_string(score));
    SetText(popup->Find("Content/Current Score"),
            eng::Message("Your Score : {score}").Arg("score", score));
    if (spare_) {
        // A round with more time is not held against the plain rounds' best.
        int best = std::max(score, eng::Prefs::GetInt(kHighScoreTimeToSparePref, 0));
        // Writes the larger of the two: a score of 9 against a stored 12 stores 12 again.
        eng::Prefs::SetInt(kHighScoreTimeToSparePref, best);
        SetText(popup->Find("Content/High Score"),
                eng::Message("Best with time to spare : {score}").Arg("score", best));
    } else {
        ScoreManager* scores = ScoreManager::instace.get();
        // An equal score stores nothing. The best is read again afterwards, so a new record shows
        // on both lines; without a ScoreManager the score stands in for it.
        if (scores && score > scores->GetCurrentHighScore()) scores->SmashCoconut(score);
        int best = scores ? scores->GetCurrentHighScore() : score;
        SetText(popup->Find("Content/High Score"),
                eng::Message("High Score : {score}").Arg("score", best));
    }

    BindButton(popup, "Content/Panel/Home", Call(this, &ResultScreen::GoHome));
    BindButton(popup, "Content/Panel/Share", Call(this, &ResultScreen::Share));
    BindButton(popup, "Content/Panel/Restart", Call(this, &ResultScreen::Restart));
    ShowVideoOffer();
    BindButton(popup, "Content/Panel/Watch Ad", Call(this, &ResultScreen::WatchAd));
}

void ResultScreen::ShowVideoOffer() {
    Object* popup = WinningScreen.get();
    if (!popup) return;
    AdManager* ads = AdManager::instance.get();
    const bool loaded = ads && ads->IsRewardVideoAdLoaded();
    // Pressable only with a video loaded and the round's one continuation unused.
    if (Object* watch = popup->Find("Content/Panel/Watch Ad"))
        if (auto* b = watch->GetComponent<eng::Button>()) b->interactable = !IsAdWatched && loaded;
    // Once used, the button says enough; before, the player is told why.
    if (Object* line = popup->Find("Content/No Video")) {
        line->SetActive(!IsAdWatched && !loaded);
        // Closed early, the video comes back: the player may try again.
        if (IsVideoClosedEarly && !loaded)
            SetText(line, eng::Tx("The video was closed before its end: press Keep going again"));
    }
}

void ResultScreen::VideoClosedEarly() {
    // IsAdWatched stays as it was, so the offer remains open for another try.
    IsVideoClosedEarly = true;
    ShowVideoOffer();
}

void ResultScreen::GoHome() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowInterstitial();
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayUIClickSound();
    eng::Destroy(WinningScreen.get());
    gameObject().world().LoadScene(SceneIndex::Menu);
    // The stack outlives the scene, so entries left in it would be carried into the menu.
    if (StackManager* stack = StackManager::Instance.get()) stack->Clear();
}

void ResultScreen::Share() {
    if (ShareCaptureImage* share = ShareCaptureImage::Instance.get())
        share->takeScreenShotAndShare();
}

void ResultScreen::Restart() {
    eng::Destroy(WinningScreen.get());
    gameObject().world().LoadScene("Score");
    if (StackManager* stack = StackManager::Instance.get()) stack->Clear();
}

void ResultScreen::WatchAd() {
    AdManager* ads = AdManager::instance.get();
    // The request is raised only for a video that is really shown: a request
    // left standing would claim the next video anywhere in the game.
    if (!ads || !ads->IsRewardVideoAdLoaded()) return;
    // Raised before the video is shown, so that it already stands when the video reports its
    // outcome.
    if (StackManager* stack = StackManager::Instance.get()) stack->IsKeepPlaying = true;
    ads->ShowRewardVideo();
}

void ResultScreen::KeepPlaying() {
    // Only a game that is over can be resumed (the pop-up is up then).
    if (!IsGameOver) {
        eng::Log::Warn("SCORE", "keep playing asked while no game is over; ignored");
        return;
    }
    if (StackManager* stack = StackManager::Instance.get()) {
        // Pop takes the top entry only. If another panel lies above the result, the result's entry
        // is cut out from beneath it and that panel stays.
        if (stack->Peek() == WinningScreen) {
            stack->Pop();
        } else {
            auto& s = stack->stack;
            s.erase(std::remove(s.begin(), s.end(), WinningScreen), s.end());
        }
    }
    // Destroyed only after the stack search, which compares entries with this handle.
    eng::Destroy(WinningScreen.get());
    // Must be cleared before LoadClue below: its call to StartTimer returns at once while the game
    // is over.
    IsGameOver = false;
    IsAdWatched = true;
    SetPlayVisible(true);
    // Removes the clue left from before the time ran out; otherwise the new one would join it
    // under the holder.
    if (Object* holder = Parent.get(); holder && holder->transform().childCount() > 0)
        eng::Destroy(&holder->transform().GetChild(0)->gameObject());
    if (ScoringGame* g = ScoringGame::instance.get()) g->LoadClue();
}

void ResultScreen::Reflect(eng::TypeBuilder<ResultScreen>& t) {
    // WinningScreen and timeToSpare are given a getter only, so they can be read by name but not
    // set; the fields are bound directly to their members.
    t.Field("Timer", &ResultScreen::Timer)
        .Field("Parent", &ResultScreen::Parent)
        .Field("TimerValue", &ResultScreen::TimerValue)
        .Field("FullTimer", &ResultScreen::FullTimer)
        .Field("IsTimerStart", &ResultScreen::IsTimerStart)
        .Field("IsGameOver", &ResultScreen::IsGameOver)
        .Field("IsAdWatched", &ResultScreen::IsAdWatched)
        .Field("IsVideoClosedEarly", &ResultScreen::IsVideoClosedEarly)
        .Property("WinningScreen", [](const ResultScreen& r) { return r.WinningScreen; })
        .Property("timeToSpare", [](const ResultScreen& r) { return r.spare_; })
        .Method("StartTimer", &ResultScreen::StartTimer)
        .Method("StopTimer", &ResultScreen::StopTimer)
        .Method("KeepPlaying", &ResultScreen::KeepPlaying);
}

PLONK_REGISTER(ResultScreen)

}  // namespace game
