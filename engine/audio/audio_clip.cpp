#include "engine/audio/audio_clip.h"

#include <map>
#include <memory>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace eng {
namespace {

// Clips live at fixed addresses for the whole run: sources and the mixer's
// chunks refer to them.
std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Cache() {
    thread_local std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> cache;
    return cache;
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
    auto clip = std::make_unique<AudioClip>(SynthesiseClip(name));
    const AudioClip* raw = clip.get();
    cache.emplace(std::string(name), std::move(clip));
    return raw;
}

void ClipLibrary::BuildAll() {
    for (const std::string& n : SynthClipNames()) Get(n);
}

const std::vector<std::string>& ClipLibrary::Names() {
    return SynthClipNames();
}

const AudioClip* AudioClipRef::get() const {
    return name.empty() ? nullptr : ClipLibrary::Get(name);
}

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
