// The countdown and the end of a score-mode game. Every clue placed refills
// the countdown to 20 s (ScoringGame::LoadClue calls StartTimer); when the
// time left falls below 0 the game is over: the slingshot and the ball are
// hidden and the result pop-up "WinningScreen" shows the score and the best
// score (a better one is stored), with Home, Share, Restart and Watch Ad.
// Watch Ad offers one rewarded video per game; watched to its reward, the
// advertising facade calls KeepPlaying and the game goes on with a fresh
// clue and a full countdown.
//
// While the quit question or a panel (the settings) covers play, the
// countdown holds, so a game never ends under another panel. A target whose
// burst is running as the time runs out counts in the result, as it does on
// the score label when the burst ends, and the label shows it at once. Watch
// Ad looks disabled, with a line saying so, while no video is loaded; after a
// video closed before its end the line says that instead, and that Watch Ad
// (Keep going) can be pressed again.
//
// The keep-playing request on the panel stack is raised only when a video is
// actually shown, and withdrawn when the scene is left, so a later video
// elsewhere (the menu's coins for a video) is never taken for keep playing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class ResultScreen : public eng::Component {
    PLONK_COMPONENT(ResultScreen)
  public:
    static eng::Slot<ResultScreen> Instance;
    static constexpr float kFullTime = 20;  // seconds per clue

    eng::Handle<eng::Object> Timer;   // the countdown bar: an image whose fill shows the time left
    eng::Handle<eng::Object> Parent;  // the clue holder; its first child is the current clue
    float TimerValue = 0;             // seconds left
    float FullTimer = 0;
    bool IsTimerStart = false;
    bool IsGameOver = false;  // while set the countdown cannot be restarted
    eng::Handle<eng::Object> WinningScreen;
    bool IsAdWatched = false;         // keep playing was used in this game
    bool IsVideoClosedEarly = false;  // a keep-playing video closed before its reward

    // Refills and starts the countdown, unless the game is over.
    void StartTimer();
    void StopTimer();
    // After a rewarded video watched to its reward: the game goes on.
    void KeepPlaying();
    // The keep-playing video closed before its reward: another may be watched.
    void VideoClosedEarly();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(eng::TypeBuilder<ResultScreen>& t);

  private:
    bool spare_ = false;  // a countdown of this round ran with TimeToSpare
    void GameOverByTime();
    void ShowResult();
    void SetPlayVisible(bool visible);
    // Whether the quit question or a panel covers play.
    bool PlayCovered() const;
    // Watch Ad's looks follow whether a video can be shown now.
    void ShowVideoOffer();
    void GoHome();
    void Share();
    void Restart();
    void WatchAd();
};

}  // namespace game
