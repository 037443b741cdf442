// Sound clips: mono PCM made in code by the synthesiser (synth.h), looked up
// by name. The game's set:
//   "click" UI button, "pop" a pop-up opens, "burst" a pot shatters,
//   "whoosh" the ball leaves the slingshot, "ready" a ball arrives at it,
//   "star" a win star, "coin" / "coins" one coin / a collection,
//   "rattle" the fortune wheel (~2 s), "fail" / "success" jingles,
//   "menu_music" the menu's loop (seamless).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.h"

namespace eng {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name;
    std::vector<float> samples;  // mono, -1..1, at kSampleRate

    double duration() const { return static_cast<double>(samples.size()) / kSampleRate; }
    bool empty() const { return samples.empty(); }
};

// The process-wide set of clips. Each is synthesised on first use and then
// kept, unchanged, for the rest of the run; the pointers stay good until
// exit. Main thread only.
class ClipLibrary {
  public:
    // The clip, or nullptr (with a warning) for a name not in the set.
    static const AudioClip* Get(std::string_view name);
    // The clip's length in seconds without making it, or nothing (with
    // Get's warning) for a name not in the set.
    static std::optional<double> Length(std::string_view name);
    // Makes every clip now, so the first play of each costs nothing (start-up).
    static void BuildAll();
    // Keeps synthesised clips in `folder` (made when needed) and reads them
    // back in later runs instead of synthesising again; a file is named by a
    // hash of the clip's recipe (the synthesiser's source, the clip's name
    // and the sample rate), so a changed recipe never reads an old sound.
    // Unreadable files are made again; writes are atomic. Empty: no cache.
    static void UseCacheFolder(const std::filesystem::path& folder);
    // $XDG_CACHE_HOME/plonkaroo (else ~/.cache/plonkaroo); empty without either.
    static std::filesystem::path DefaultCacheFolder();
    // The cache file of a clip in `folder`.
    static std::filesystem::path CacheFile(const std::filesystem::path& folder,
                                           std::string_view name);
    static const std::vector<std::string>& Names();
};

// A clip named in scene data: written as the clip's name ("click").
struct AudioClipRef {
    std::string name;

    AudioClipRef() = default;
    AudioClipRef(std::string n) : name(std::move(n)) {}
    AudioClipRef(const char* n) : name(n) {}
    bool empty() const { return name.empty(); }
    // The clip, or nullptr when empty or unknown.
    const AudioClip* get() const;
    bool operator==(const AudioClipRef&) const = default;
};

template <>
struct FieldTraits<AudioClipRef> {
    static bool Read(const Json& j, AudioClipRef& v, FieldContext*, std::string& err);
    static Json Write(const AudioClipRef& v) { return v.name; }
};

}  // namespace eng
