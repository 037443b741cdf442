// Sound output and the record of what was played.
//
// The app adds one AudioSystem to the world: Output::Device in window runs
// (opens the sound device through SDL_mixer and makes every clip at once;
// if it cannot open, it logs one warning and runs silent), Output::Silent in
// headless runs (clips are made on first use). Either way every
// cue is recorded, so tests and --dump can see what the player would hear.
// An AudioSource reaches the system of its own world; Find() is the current
// world's. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

struct Mix_Chunk;

namespace eng {

class AudioSource;

struct AudioCue {
    std::string clip;
    float volume = 0;              // 0..1, the source's volume when the cue started
    unsigned long long frame = 0;  // the world's frame count
    double time = 0;               // game time, seconds
    std::string source;            // name of the source's object
    bool loop = false;             // started by Play with loop on (music)
};

class AudioSystem : public System {
  public:
    enum class Output { Device, Silent };

    explicit AudioSystem(Output output);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The system of the current world, or nullptr.
    static AudioSystem* Find();

    bool deviceOpen() const { return open_; }

    // Every cue since the start or the last ClearCues, oldest first. A very
    // long window run keeps only the newest kMaxCues.
    static constexpr std::size_t kMaxCues = 1 << 16;
    const std::vector<AudioCue>& Cues() const { return cues_; }
    void ClearCues() { cues_.clear(); }
    Json CuesJson() const;

    // Used by AudioSource. `volume` is 0..1.
    void PlayOneShot(const AudioClip& clip, float volume, const AudioSource& source);
    // Starts what Play plays; returns the voice's id (never 0).
    std::uint64_t StartVoice(AudioSource& source, const AudioClip& clip, float volume, bool loop);
    // The same with no device open, where only the clip's name is recorded.
    void PlayOneShot(const std::string& clip, float volume, const AudioSource& source);
    std::uint64_t StartVoice(AudioSource& source, const std::string& clip, float volume, bool loop);
    void StopVoice(std::uint64_t voice);
    void SetVoiceVolume(std::uint64_t voice, float volume);
    // The mixer channel a voice sounds on, or -1 (silent output, or it ended).
    int VoiceChannel(std::uint64_t voice) const;
    // The mixer volume of a channel, 0..1, or -1 with no device.
    float ChannelVolume(int channel) const;

    // Voices follow their source's volume; a destroyed source's voice stops.
    void Draw() override;

  private:
    struct Voice {
        std::uint64_t id = 0;
        int channel = -1;
        Handle<AudioSource> source;
        int mixVolume = 0;
    };

    void Record(const std::string& clip, float volume, const AudioSource& source, bool loop);
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    // Plays on a free channel, adding channels when all are busy; -1 if none.
    int PlayOnFreeChannel(Mix_Chunk* chunk, int mixVolume, int loops, std::uint64_t id);
    bool Owns(const Voice& v) const;

    bool open_ = false;
    bool sdlAudio_ = false;
    bool warnedFull_ = false;
    std::vector<AudioCue> cues_;
    std::map<const AudioClip*, Mix_Chunk*> chunks_;
    std::vector<std::uint64_t> channelOwner_;  // who last started each channel
    std::vector<Voice> voices_;
    std::uint64_t nextId_ = 1;
    std::vector<std::string> toMake_;  // clips still to make, the next one last
};

}  // namespace eng
