/*
 * Plays effect cues on this object's audio source and sends the music volume out through the Music
 * route. The switches live in the preferences and the loudness in the audio sources, and the two
 * are changed separately: StoreSound and StoreMusic alter only the stored value, the On and Off
 * methods only what is heard. Start brings them together by applying the stored switches once.
 */
#include "game/services/sound_manager.h"
#include "game/common/defs.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/prefs.h"

namespace game {

eng::Slot<SoundManager> SoundManager::Instance;
Route<float> SoundManager::Music;

void SoundManager::Awake() {
    Instance.FillIfEmpty(this);
    gameObject().world().DontDestroyOnLoad(gameObject());
}

// The menu fills the Music route when it wakes; sent from Awake, the stored volume could find the
// route still empty.
void SoundManager::Start() {
    SetAllSoundStatus();
}

void SoundManager::Play(std::size_t index) {
    auto* source = GetComponent<eng::AudioSource>();
    // A missing source, a cue past the end of the list or an empty clip entry gives silence. With
    // 12 clips the last valid index is 11, CountdownTick's.
    if (!source || index >= audioClips.size()) return;
    if (const eng::AudioClip* clip = audioClips[index].get()) source->PlayOneShot(*clip);
}

bool SoundManager::IsSoundOn(bool whenAbsent) {
    // Only a stored 1 counts as on; any other stored number reads as off, whatever `whenAbsent`
    // says.
    return eng::Prefs::GetInt(PrefKey::Sound, whenAbsent ? 1 : 0) == 1;
}

bool SoundManager::IsMusicOn(bool whenAbsent) {
    return eng::Prefs::GetInt(PrefKey::Music, whenAbsent ? 1 : 0) == 1;
}

void SoundManager::StoreSound(bool on) {
    eng::Prefs::SetInt(PrefKey::Sound, on ? 1 : 0);
}

void SoundManager::StoreMusic(bool on) {
    eng::Prefs::SetInt(PrefKey::Music, on ? 1 : 0);
}

void SoundManager::SoundOn() {
    if (auto* source = GetComponent<eng::AudioSource>()) source->SetVolume(1);
}

void SoundManager::SoundOff() {
    // Volume 0 mutes but stops nothing: Play does not look at the switch, so cues keep being
    // started unheard.
    if (auto* source = GetComponent<eng::AudioSource>()) source->SetVolume(0);
}

void SoundManager::SetMusicVolume(float volume) {
    Music(volume);
}

void SoundManager::MusicOn() {
    // Outside the menu scene this does nothing, so the stored switch has to be applied when the
    // menu is back.
    if (gameObject().world().activeSceneIndex() == SceneIndex::Menu) SetMusicVolume(1);
}

void SoundManager::MusicOff() {
    if (gameObject().world().activeSceneIndex() == SceneIndex::Menu) SetMusicVolume(0);
}

void SoundManager::SetAllSoundStatus() {
    if (auto* source = GetComponent<eng::AudioSource>())
        source->SetVolume(IsSoundOn() ? 1.0f : 0.0f);
    // Made in a play scene started directly, there is no menu music to set.
    SetMusicVolume(IsMusicOn() ? 1.0f : 0.0f);
}

void SoundManager::Reflect(eng::TypeBuilder<SoundManager>& t) {
    t.Field("audioClips", &SoundManager::audioClips)
        .Method("LevelFailed", &SoundManager::LevelFailed)
        .Method("LevelComplete", &SoundManager::LevelComplete)
        .Method("CoconutBlast", &SoundManager::CoconutBlast)
        .Method("PlayPopUpSound", &SoundManager::PlayPopUpSound)
        .Method("PlayUIClickSound", &SoundManager::PlayUIClickSound)
        .Method("BallGoingAway", &SoundManager::BallGoingAway)
        .Method("BallReady", &SoundManager::BallReady)
        .Method("StarComimng", &SoundManager::StarComimng)
        .Method("PlayCoinSound", &SoundManager::PlayCoinSound)
        .Method("CountdownTick", &SoundManager::CountdownTick)
        .Method("PlayCoinCollectionSound", &SoundManager::PlayCoinCollectionSound)
        .Method("TurnWheelSound", &SoundManager::TurnWheelSound)
        .Method("SoundOn", &SoundManager::SoundOn)
        .Method("SoundOff", &SoundManager::SoundOff)
        .Method("MusicOn", &SoundManager::MusicOn)
        .Method("MusicOff", &SoundManager::MusicOff);
}

PLONK_REGISTER(SoundManager)

}  // namespace game
