#include "engine/audio/audio_source.h"

#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {
namespace {

// What a source plays through, and the game time, are its own world's.
AudioSystem* SystemOf(const Component& source) {
    return source.gameObject().world().FindSystem<AudioSystem>();
}
double Now(const Component& source) {
    return source.gameObject().world().time().time;
}

}  // namespace

void AudioSource::SetVolume(float v) {
    volume = Clamp(v, 0, 1);
    if (!playing_) return;
    if (AudioSystem* sys = SystemOf(*this)) sys->SetVoiceVolume(voice_, volume);
}

void AudioSource::PlayOneShot(const AudioClip& c) {
    if (AudioSystem* sys = SystemOf(*this)) sys->PlayOneShot(c, Clamp(volume, 0, 1), *this);
}

void AudioSource::PlayOneShot(const AudioClipRef& c) {
    if (c.empty()) {
        Log::Warn("AUDIO", name() + ": PlayOneShot with no clip");
        return;
    }
    AudioSystem* sys = SystemOf(*this);
    if (sys && !sys->deviceOpen()) {
        // Nothing sounds: the clip's samples are not needed, nor made.
        if (ClipLibrary::Length(c.name)) sys->PlayOneShot(c.name, Clamp(volume, 0, 1), *this);
        return;
    }
    if (const AudioClip* clipData = c.get()) PlayOneShot(*clipData);
}

void AudioSource::Play() {
    Stop();
    if (clip.empty()) {
        Log::Warn("AUDIO", name() + ": Play with no clip set");
        return;
    }
    AudioSystem* sys = SystemOf(*this);
    if (sys && !sys->deviceOpen()) {
        // Nothing sounds: the clip's length is all that is needed, and its
        // samples are not made (the menu's music would cost the start-up).
        std::optional<double> seconds = ClipLibrary::Length(clip.name);
        if (!seconds) return;
        playing_ = true;
        playingLoop_ = loop;
        endTime_ = Now(*this) + *seconds;
        voice_ = sys->StartVoice(*this, clip.name, Clamp(volume, 0, 1), loop);
        return;
    }
    const AudioClip* c = clip.get();
    if (!c || !sys) return;
    playing_ = true;
    playingLoop_ = loop;
    endTime_ = Now(*this) + c->duration();
    voice_ = sys->StartVoice(*this, *c, Clamp(volume, 0, 1), loop);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (AudioSystem* sys = SystemOf(*this)) sys->StopVoice(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return playing_ && (playingLoop_ || Now(*this) < endTime_);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
    // The system silences a destroyed source's voice itself; the world may
    // be tearing down its systems now, so this does not reach for it.
    playing_ = false;
    voice_ = 0;
}

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("volume", &AudioSource::volume)
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Property("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

PLONK_REGISTER(AudioSource)

}  // namespace eng
