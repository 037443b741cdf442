// The game's sound cues and the loudness of effects and music. Persistent;
// every other component plays through SoundManager::Instance's named cues.
// Effects play on the audio source of this object; the music is the audio
// source on the main menu's object, whose volume this only sets, through the
// route the menu fills (Music).
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/common/defs.h"
#include "game/common/route.h"

namespace game {

class SoundManager : public eng::Component {
    PLONK_COMPONENT(SoundManager)
  public:
    static eng::Slot<SoundManager> Instance;
    // Sets the menu music's volume; the main menu fills it when it wakes.
    static Route<float> Music;

    // The effect clips by cue index (see the operations); at least 17.
    std::vector<eng::AudioClipRef> audioClips;

    void LevelFailed() { Play(0); }
    void LevelComplete() { Play(1); }
    void CoconutBlast() { Play(2); }
    void PlayPopUpSound() { Play(3); }
    void PlayUIClickSound() { Play(4); }
    void BallGoingAway() { Play(5); }
    void BallReady() { Play(6); }
    void StarComimng() { Play(7); }
    void PlayCoinSound() { Play(8); }
    void PlayCoinCollectionSound() { Play(9); }
    void TurnWheelSound() { Play(10); }
    void CountdownTick() { Play(11); }
    // The sling's creak as a pull passes each step of the throwing range,
    // step 1 (the throw distance) to 4 (the reach), higher each step.
    void Creak(int step) {
        if (step >= 1 && step <= 4) Play(11 + static_cast<std::size_t>(step));
    }
    // A release too short to throw: the ball slides back.
    void SlackRelease() { Play(16); }

    // The switches as stored (1 = on), read and written only here. A key
    // not stored yet counts as `whenAbsent`.
    static bool IsSoundOn(bool whenAbsent = true);
    static bool IsMusicOn(bool whenAbsent = true);
    static void StoreSound(bool on);
    static void StoreMusic(bool on);

    void SoundOn();
    void SoundOff();
    void MusicOn();
    void MusicOff();

    void Awake() override;
    void Start() override;
    static void Reflect(eng::TypeBuilder<SoundManager>& t);

  private:
    void Play(std::size_t index);
    void SetAllSoundStatus();
    static void SetMusicVolume(float volume);
};

}  // namespace game
