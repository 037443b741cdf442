// A sound source on a scene object. Effects play through PlayOneShot (any
// number at once, each at the volume the source has when it starts); one
// looping clip, the music, plays through Play/Stop.
//
// Game code calls these from its hooks on the main thread. With no
// AudioSystem in the current world, playing does nothing.
#pragma once

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace eng {

class AudioSource : public Component {
    PLONK_COMPONENT(AudioSource)
  public:
    // Loudness, 0 (silent) to 1; values outside are clamped when used. A
    // one-shot keeps the volume it started with. The clip started by Play
    // follows changes: at once through SetVolume, by the frame's end when
    // the field is written directly.
    float volume = 1;
    AudioClipRef clip;  // what Play plays (the music)
    bool loop = false;  // Play repeats the clip until Stop
    bool playOnAwake = false;

    void SetVolume(float v);

    // Plays the clip once, over whatever is already playing. A one-shot at
    // volume 0 still counts as played (it is recorded, just silent). The
    // clip must live for the run (ClipLibrary's do): the mixer keeps a copy
    // made for it by address.
    void PlayOneShot(const AudioClip& c);
    void PlayOneShot(const AudioClipRef& c);
    // Starts `clip` from its beginning (restarting it if it plays).
    void Play();
    void Stop();
    // Whether the clip started by Play is still playing: until Stop when
    // looping, else for the clip's length of game time.
    bool isPlaying() const;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<AudioSource>& t);

  private:
    std::uint64_t voice_ = 0;  // the AudioSystem's id for what Play started
    bool playing_ = false;
    bool playingLoop_ = false;
    double endTime_ = 0;  // game time, for a clip played without loop
};

}  // namespace eng
