// The game's sound design: every clip is synthesised from a few sine
// partials, filtered noise and soft envelopes. Output is deterministic (same
// samples every run), peaks at or below 0.8, and one-shots start and end in
// silence so they never click. ClipLibrary calls this; the benchmark too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

// The names SynthesiseClip knows, in a fixed order.
const std::vector<std::string>& SynthClipNames();
// Makes the named clip; an unknown name gives an empty clip.
AudioClip SynthesiseClip(std::string_view name);
// The number of samples SynthesiseClip(name) gives, without making the clip.
std::size_t SynthClipLength(std::string_view name);

}  // namespace eng
