/*
 * Plays clips through SDL_mixer and keeps a log of every play request, whether or not a device is
 * open. A request is recorded first; with a device, the clip is turned into a mixer chunk once and
 * started on a free channel. Sounds started by StartVoice are also tracked as voices, so they can
 * be stopped, follow their source's volume and end with it, while one-shots are left to run out.
 * Each channel remembers the id of the sound last started on it, which shows whether a voice still
 * holds its channel. Draw does the regular upkeep.
 */
#include "engine/audio/audio_system.h"
#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace eng {
namespace {

// When all channels are busy the pool doubles, 32 to 64 to 128 to 256, and then stops growing.
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

// The mixer is one per process; a second system (a second world in a test)
// runs silent rather than fight over it.
std::atomic<bool> deviceTaken{false};

// Converts to the mixer's whole-number scale, whose top is 128: a volume of 0.5 becomes 64.
int MixVolume(float v) {
    return static_cast<int>(std::lround(Clamp(v, 0, 1) * MIX_MAX_VOLUME));
}

// Writes the lowest byte first whatever the host's byte order, as WAV requires: 0x1234 in two
// bytes goes out as 34 12.
void PutLE(std::vector<Uint8>& out, Uint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<Uint8>((v >> (8 * i)) & 0xff));
}

// A 16-bit mono WAV image of the clip, so SDL_mixer converts it to whatever
// format the device opened with.
std::vector<Uint8> WavImage(const AudioClip& clip) {
    const Uint32 dataBytes = static_cast<Uint32>(clip.samples.size() * 2);
    std::vector<Uint8> w;
    w.reserve(44 + dataBytes);
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, so it is the 44-byte header less 8,
    // plus the data.
    PutLE(w, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLE(w, 16, 4);
    PutLE(w, 1, 2);  // PCM
    PutLE(w, 1, 2);  // mono
    PutLE(w, AudioClip::kSampleRate, 4);
    // Bytes per second, at two bytes for each mono sample; the next field is the size of one
    // sample frame.
    PutLE(w, AudioClip::kSampleRate * 2, 4);
    PutLE(w, 2, 2);
    PutLE(w, 16, 2);
    tag("data");
    PutLE(w, dataBytes, 4);
    for (float s : clip.samples) {
        // The clamp stops an overshooting sample from wrapping to the opposite sign. Full scale
        // maps to 32767 and -32767.
        auto v = static_cast<Sint16>(std::lround(Clamp(s, -1, 1) * 32767.0f));
        PutLE(w, static_cast<Uint16>(v), 2);
    }
    return w;
}

}  // namespace

AudioSystem::AudioSystem(Output output) {
    if (output != Output::Device) return;
    if (deviceTaken) {
        Log::Warn("AUDIO", "the sound device is already in use; this world plays silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warn("AUDIO", std::string("no sound: ") + SDL_GetError());
        return;
    }
    // Kept apart from open_, because the destructor must shut the subsystem down even when opening
    // the device below fails.
    sdlAudio_ = true;
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warn("AUDIO", std::string("no sound device: ") + Mix_GetError());
        return;
    }
    open_ = deviceTaken = true;
    // Sized by what the mixer really allocated, so the index into channelOwner_ is the channel
    // number.
    channelOwner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
    // Make every clip now rather than stall a frame on its first play, from
    // the sound cache after the first run. Headless runs make them lazily:
    // most never play half of them.
    ClipLibrary::UseCacheFolder(ClipLibrary::DefaultCacheFolder());
#ifdef __EMSCRIPTEN__
    // The page keeps no sound cache and plays nothing before the first tap:
    // the clips are made one a frame once the game shows, not before it does.
    const auto& names = ClipLibrary::Names();
    // Stored in reverse because Draw takes from the back, which makes the clips in the order of
    // Names().
    toMake_.assign(names.rbegin(), names.rend());
#else
    for (const std::string& name : ClipLibrary::Names())
        if (const AudioClip* clip = ClipLibrary::Get(name)) ChunkFor(*clip);
#endif
}

AudioSystem::~AudioSystem() {
    if (open_) {
        // Playback stops before the chunks it reads are freed, and the chunks go before the mixer
        // closes. Clips that failed to load have a null chunk, which Mix_FreeChunk ignores.
        // Clearing deviceTaken afterwards lets a later system open the device.
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        deviceTaken = false;
    }
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Json AudioSystem::CuesJson() const {
    Json a = Json::array();
    for (const AudioCue& c : cues_)
        a.push_back({{"clip", c.clip},
                     {"volume", c.volume},
                     {"frame", c.frame},
                     {"time", c.time},
                     {"source", c.source},
                     {"loop", c.loop}});
    return a;
}

// Runs before any device check in its callers, so silent worlds log the same cues. Without a
// world, frame and time stay 0.
void AudioSystem::Record(const std::string& clip, float volume, const AudioSource& source,
                         bool loop) {
    AudioCue cue{clip, Clamp(volume, 0, 1), 0, 0, source.name(), loop};
    if (World* w = world()) {
        cue.frame = w->time().frameCount;
        cue.time = w->time().time;
    }
    // Dropping the older half at once keeps the log bounded without shifting the whole vector on
    // each new cue.
    if (cues_.size() >= kMaxCues)
        cues_.erase(cues_.begin(), cues_.begin() + static_cast<std::ptrdiff_t>(kMaxCues / 2));
    cues_.push_back(std::move(cue));
}

// Chunks are keyed by the clip's address, so a clip must neither move nor be replaced while this
// system lives.
Mix_Chunk* AudioSystem::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(&clip); it != chunks_.end()) return it->second;
    std::vector<Uint8> wav = WavImage(clip);
    // The mixer converts the image into a buffer of its own, so the local vector may go when this
    // returns.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())),
                                      /*freesrc=*/1);
    if (!chunk) Log::Warn("AUDIO", "clip '" + clip.name + "' not playable: " + Mix_GetError());
    // A failed clip is remembered too, so it warns once.
    chunks_[&clip] = chunk;
    return chunk;
}

int AudioSystem::PlayOnFreeChannel(Mix_Chunk* chunk, int mixVolume, int loops, std::uint64_t id) {
    int channel = -1;
    for (int i = 0; i < static_cast<int>(channelOwner_.size()) && channel < 0; ++i)
        if (!Mix_Playing(i)) channel = i;
    if (channel < 0 && static_cast<int>(channelOwner_.size()) < kMaxChannels) {
        // The first new channel has the old count as its index. With 32 busy, channel 32 is chosen
        // and 64 are requested; if the mixer grants no more than before, the sound is dropped.
        channel = static_cast<int>(channelOwner_.size());
        int n = Mix_AllocateChannels(std::min(kMaxChannels, channel * 2));
        channelOwner_.resize(static_cast<std::size_t>(n), 0);
        if (channel >= n) channel = -1;
    }
    if (channel < 0) {
        // Warned once per system, since a crowded scene could otherwise log on every sound.
        if (!warnedFull_) Log::Warn("AUDIO", "every channel is busy; dropping sounds");
        warnedFull_ = true;
        return -1;
    }
    // The volume goes on before the sound starts, so no sample plays at the
    // channel's previous volume.
    Mix_Volume(channel, mixVolume);
    if (Mix_PlayChannel(channel, chunk, loops) < 0) {
        Log::Warn("AUDIO", std::string("cannot play: ") + Mix_GetError());
        return -1;
    }
    // Overwriting the owner is what tells an earlier voice on this channel that it has lost it.
    channelOwner_[static_cast<std::size_t>(channel)] = id;
    return channel;
}

// Takes only a name, for callers that know no device is open: the cue is logged and no samples are
// needed.
void AudioSystem::PlayOneShot(const std::string& clip, float volume, const AudioSource& source) {
    Record(clip, volume, source, false);
}

std::uint64_t AudioSystem::StartVoice(AudioSource& source, const std::string& clip, float volume,
                                      bool loop) {
    Record(clip, volume, source, loop);
    // The caller still gets a fresh id. No voice is stored under it, so stopping it or setting its
    // volume later does nothing.
    return nextId_++;
}

void AudioSystem::PlayOneShot(const AudioClip& clip, float volume, const AudioSource& source) {
    Record(clip.name, volume, source, false);
    if (!open_ || clip.empty()) return;
    // The id is not returned or tracked; it marks the channel as taken by another sound than any
    // earlier voice.
    if (Mix_Chunk* chunk = ChunkFor(clip))
        PlayOnFreeChannel(chunk, MixVolume(volume), 0, nextId_++);
}

std::uint64_t AudioSystem::StartVoice(AudioSource& source, const AudioClip& clip, float volume,
                                      bool loop) {
    Record(clip.name, volume, source, loop);
    const std::uint64_t id = nextId_++;
    if (!open_ || clip.empty()) return id;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return id;
    Voice v{id, -1, Handle<AudioSource>(source), MixVolume(volume)};
    // In SDL_mixer's count of extra repeats, -1 loops without end and 0 plays once.
    v.channel = PlayOnFreeChannel(chunk, v.mixVolume, loop ? -1 : 0, id);
    if (v.channel >= 0) voices_.push_back(v);
    return id;
}

// A channel number alone proves nothing, as channels are reused. If voice 5 ends on channel 3 and
// one-shot 9 starts there, the owner is 9, so stopping voice 5 leaves the one-shot playing.
bool AudioSystem::Owns(const Voice& v) const {
    return v.channel >= 0 && v.channel < static_cast<int>(channelOwner_.size()) &&
           channelOwner_[static_cast<std::size_t>(v.channel)] == v.id && Mix_Playing(v.channel);
}

void AudioSystem::StopVoice(std::uint64_t voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    if (Owns(*it)) Mix_HaltChannel(it->channel);
    voices_.erase(it);
}

void AudioSystem::SetVoiceVolume(std::uint64_t voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice && Owns(v)) {
            // Remembered so that Draw sees no difference and does not set the same volume again.
            v.mixVolume = MixVolume(volume);
            Mix_Volume(v.channel, v.mixVolume);
        }
}

int AudioSystem::VoiceChannel(std::uint64_t voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice && Owns(v)) return v.channel;
    return -1;
}

float AudioSystem::ChannelVolume(int channel) const {
    if (!open_ || channel < 0 || channel >= static_cast<int>(channelOwner_.size())) return -1;
    // Passing -1 asks for the volume without changing it. The result is 0 to 1, which keeps it
    // distinct from the -1 returned for a channel that does not exist.
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

void AudioSystem::Draw() {
    if (!toMake_.empty()) {
        if (const AudioClip* clip = ClipLibrary::Get(toMake_.back())) ChunkFor(*clip);
        // Removed even when no clip came back, so one bad name cannot hold up the rest.
        toMake_.pop_back();
    }
    std::erase_if(voices_, [this](Voice& v) {
        if (!Owns(v)) return true;  // ended by itself
        AudioSource* src = v.source.get();
        if (!src) {
            // This is where a destroyed source falls silent; AudioSource::OnDestroy relies on it
            // and does not stop the voice.
            Mix_HaltChannel(v.channel);
            return true;
        }
        // Catches writes made straight to the volume field. Comparing in mixer steps skips changes
        // too small to alter the result.
        if (int want = MixVolume(src->volume); want != v.mixVolume) {
            v.mixVolume = want;
            Mix_Volume(v.channel, want);
        }
        return false;
    });
}

}  // namespace eng
