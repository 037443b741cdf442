/*
 * Supplies sound clips by name, making each at most once per store and then handing out the same
 * pointer. A lookup goes from the in-memory map to the disk cache, if a folder is set, and last to
 * the synthesiser, whose result is written back to disk. Length can answer from the synthesiser's
 * sample count without making the clip. The cache folder must be chosen before the first Get for
 * it to have any effect on that clip.
 */
#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/core/system.h"

#ifndef PLONK_SYNTH_RECIPE
// Goes into the hash in CacheFile, so a build that defines another value uses other cache files.
#define PLONK_SYNTH_RECIPE "unversioned"
#endif

namespace eng {

namespace fs = std::filesystem;

// Clips live at fixed addresses for the whole run (the thread's): sources and
// the mixer's chunks refer to them.
struct store::AudioClips {
    // The transparent std::less<> lets find take a string_view without building a string first.
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> byName;
    fs::path cacheFolder;
};
store::AudioClips& Services::audioClips() {
    return Made(thread_->audioClips);
}

namespace {

std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Cache() {
    return Services::Current().audioClips().byName;
}

fs::path& CacheFolder() {
    return Services::Current().audioClips().cacheFolder;
}

constexpr char kMagic[4] = {'P', 'K', 'S', '1'};

// Bytes are taken as unsigned char so that values above 127 do not sign-extend into the upper bits
// of the hash. The multiplication wraps at 64 bits.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The clip's samples from its cache file, when the file is whole.
bool ReadCached(const fs::path& file, AudioClip& clip) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    char magic[4];
    std::uint32_t count = 0;
    // The count is bounded before the buffer is allocated, so a damaged header cannot ask for a
    // huge one: 1 << 26 is 67,108,864 samples, or 256 MiB of floats.
    if (!in.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 ||
        !in.read(reinterpret_cast<char*>(&count), sizeof count) || count > (1u << 26))
        return false;
    std::vector<float> samples(count);
    // The file must end exactly after the samples. With a count of 3 it is 4 + 4 + 12 = 20 bytes;
    // a shorter or longer file is refused and the clip is left untouched.
    if (!in.read(reinterpret_cast<char*>(samples.data()),
                 static_cast<std::streamsize>(count * sizeof(float))) ||
        in.peek() != std::char_traits<char>::eof())
        return false;
    clip.samples = std::move(samples);
    return true;
}

// Writes to a temporary file beside the target and then renames it, so a reader never meets a
// half-written file. Errors are not reported: if the folder cannot be made, opening the file fails
// and the stream check below returns.
void WriteCached(const fs::path& file, const AudioClip& clip) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    // The clip's address keeps two writers in one process from sharing a temporary file.
    tmp += ".tmp" + std::to_string(reinterpret_cast<std::uintptr_t>(&clip));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        auto count = static_cast<std::uint32_t>(clip.samples.size());
        out.write(kMagic, 4);
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        out.write(reinterpret_cast<const char*>(clip.samples.data()),
                  static_cast<std::streamsize>(count * sizeof(float)));
        // Flushing first brings errors from buffered data into the stream's state before it is
        // tested.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return;  // a full disk costs a synthesis next time, nothing more
        }
    }
    // The inner scope has closed the stream by now, so the whole file is on its final name's
    // doorstep before the rename.
    fs::rename(tmp, file, ec);
    if (ec) fs::remove(tmp, ec);
}

AudioClip Make(std::string_view name) {
    const fs::path& folder = CacheFolder();
    if (folder.empty()) return SynthesiseClip(name);
    fs::path file = ClipLibrary::CacheFile(folder, name);
    AudioClip clip;
    clip.name = std::string(name);
    if (ReadCached(file, clip)) return clip;
    clip = SynthesiseClip(name);
    WriteCached(file, clip);
    return clip;
}

bool Known(std::string_view name) {
    for (const std::string& n : SynthClipNames())
        if (n == name) return true;
    return false;
}

}  // namespace

const AudioClip* ClipLibrary::Get(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    if (!Known(name)) {
        Log::Warn("AUDIO", "unknown clip '" + std::string(name) + "'");
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>(Make(name));
    // Taken before the move below, which leaves the unique_ptr null.
    const AudioClip* raw = clip.get();
    cache.emplace(std::string(name), std::move(clip));
    return raw;
}

std::optional<double> ClipLibrary::Length(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second->duration();
    if (!Known(name)) {
        // Called only for its warning; the name is already known to be missing from the set.
        Get(name);
        return std::nullopt;
    }
    // The cast comes before the division to keep the fraction: 22,050 samples at 44,100 a second
    // give 0.5.
    return static_cast<double>(SynthClipLength(name)) / AudioClip::kSampleRate;
}

void ClipLibrary::BuildAll() {
    for (const std::string& n : SynthClipNames()) Get(n);
}

void ClipLibrary::UseCacheFolder(const std::filesystem::path& folder) {
    CacheFolder() = folder;
}

std::filesystem::path ClipLibrary::DefaultCacheFolder() {
    if (auto base = eng::sys::UserFolder(eng::sys::Place::Cache); !base.empty())
        return base / "plonkaroo";
    return {};
}

std::filesystem::path ClipLibrary::CacheFile(const std::filesystem::path& folder,
                                             std::string_view name) {
    std::string recipe = std::string(PLONK_SYNTH_RECIPE) + "|" + std::string(name) + "|" +
                         std::to_string(AudioClip::kSampleRate);
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(recipe)));
    return folder / (std::string(name) + "-" + hex + ".pcm");
}

const std::vector<std::string>& ClipLibrary::Names() {
    return SynthClipNames();
}

const AudioClip* AudioClipRef::get() const {
    return name.empty() ? nullptr : ClipLibrary::Get(name);
}

// Names are checked while the data is read, so a misspelt clip shows up then and not at its first
// play. The reference is assigned only once the name is accepted; null clears it.
bool FieldTraits<AudioClipRef>::Read(const Json& j, AudioClipRef& v, FieldContext*,
                                     std::string& err) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    if (!j.is_string()) return PLONK_FIELD_ERR("expected a clip name");
    std::string name = j.get<std::string>();
    if (!Known(name)) return PLONK_FIELD_ERR("unknown clip '" + name + "'");
    v.name = std::move(name);
    return true;
}

}  // namespace eng
