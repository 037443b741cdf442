// Synthesis runs at start-up, so it must stay quick: these report the cost
// of each clip and of the whole set, and how many seconds of sound one
// second of work makes ("audio_rate").
#include <benchmark/benchmark.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/world.h"

namespace {

void BM_SynthesiseClip(benchmark::State& state) {
    const std::string& name = eng::SynthClipNames()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(name);
    double seconds = 0;
    for (auto _ : state) {
        eng::AudioClip clip = eng::SynthesiseClip(name);
        seconds += clip.duration();
        benchmark::DoNotOptimize(clip.samples.data());
    }
    state.counters["audio_rate"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesiseClip)
    ->DenseRange(0, static_cast<int>(eng::SynthClipNames().size()) - 1)
    ->Unit(benchmark::kMillisecond);

void BM_SynthesiseAllClips(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& name : eng::SynthClipNames())
            benchmark::DoNotOptimize(eng::SynthesiseClip(name).samples.data());
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

// The per-cue cost game code pays in a headless run: lookup and record.
void BM_RecordOneShot(benchmark::State& state) {
    eng::World world;
    auto& audio = world.AddSystem<eng::AudioSystem>(eng::AudioSystem::Output::Silent);
    auto* src = world.CreateObject("SoundManager").AddComponent<eng::AudioSource>();
    const eng::AudioClip& click = *eng::ClipLibrary::Get("click");
    for (auto _ : state) {
        src->PlayOneShot(click);
        if (audio.Cues().size() > 4096) audio.ClearCues();
    }
}
BENCHMARK(BM_RecordOneShot);

}  // namespace
