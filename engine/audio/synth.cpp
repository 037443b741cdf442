#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace eng {
namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

int Samples(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}
double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A raised-cosine ramp from 0 to 1 over `length` seconds: no corner, so no click.
double Ramp(double t, double length) {
    if (t <= 0) return 0;
    if (t >= length) return 1;
    return 0.5 - 0.5 * std::cos(3.141592653589793 * t / length);
}

// The buffer a clip is drawn into. Loops wrap what runs past the end back to
// the start, so the seam sounds like any other point of the loop.
struct Canvas {
    std::vector<float> s;
    bool wrap = false;

    explicit Canvas(double seconds, bool loop = false) : s(Samples(seconds), 0.0f), wrap(loop) {}
    void Add(long i, double v) {
        const long n = static_cast<long>(s.size());
        if (wrap && i >= n) i -= n;  // hits are shorter than the loop
        if (i >= 0 && i < n) s[i] += static_cast<float>(v);
    }
};

struct Partial {
    double ratio;  // of the note's frequency
    double amp;
    double decayScale = 1;  // >1 dies faster
};

struct Note {
    double start = 0, length = 0.2;  // seconds
    double f0 = 440, f1 = 0;         // Hz; f1 > 0 glides to it over the note
    double amp = 0.5;
    double attack = 0.004, decay = 0.2;  // seconds; decay is the exponential time constant
    double release = 0.015;              // fade to zero before the note ends
    std::vector<Partial> partials = {{1, 1}};
};

// Each partial is a phasor turned by a fixed rotation per sample, with a
// decay multiplied in: no sin or exp per sample unless the note glides.
void AddNote(Canvas& c, const Note& n) {
    struct Osc {
        double ratio, x, y, cr, sr, gain, decayMul;
    };
    constexpr int kMaxPartials = 4;
    Osc oscs[kMaxPartials];
    int count = 0;
    const double f1 = n.f1 > 0 ? n.f1 : n.f0;
    for (const Partial& p : n.partials) {
        // Partials past the band limit would fold back as harsh tones.
        if (count == kMaxPartials || std::max(n.f0, f1) * p.ratio > 0.45 * kRate) continue;
        const double w = kTwoPi * n.f0 * p.ratio / kRate;
        oscs[count++] = {p.ratio,
                         1,
                         0,
                         std::cos(w),
                         std::sin(w),
                         p.amp,
                         std::exp(-p.decayScale / (n.decay * kRate))};
    }
    const long first = Samples(n.start);
    const long size = static_cast<long>(c.s.size());
    const int length = Samples(n.length);
    const bool glides = f1 != n.f0;
    const double glide = std::pow(f1 / n.f0, 1.0 / std::max(1, length));
    const double steady0 = n.attack, steady1 = n.length - n.release;
    float* out = c.s.data();
    double freq = n.f0;
    for (int i = 0; i < length; ++i) {
        const double t = i / kRate;
        double env = n.amp;
        if (t < steady0 || t > steady1) env *= Ramp(t, n.attack) * Ramp(n.length - t, n.release);
        double v = 0;
        for (int k = 0; k < count; ++k) {
            Osc& o = oscs[k];
            v += o.gain * o.y;
            if (glides) {
                const double w = kTwoPi * freq * o.ratio / kRate;
                o.cr = std::cos(w);
                o.sr = std::sin(w);
            }
            const double x = o.x * o.cr - o.y * o.sr;
            o.y = o.x * o.sr + o.y * o.cr;
            o.x = x;
            o.gain *= o.decayMul;
        }
        long j = first + i;
        if (j >= size) {
            if (!c.wrap) break;
            j -= size;  // notes are shorter than the loop
        }
        out[j] += static_cast<float>(env * v);
        freq *= glide;
    }
}

// A small deterministic noise source (xorshift), seeded per clip.
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// A band-pass biquad (constant peak gain), retuned per sample for sweeps.
struct BandPass {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x, double centre, double q) {
        const double w = kTwoPi * centre / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct NoiseHit {
    double start = 0, length = 0.05;
    double centre0 = 2000, centre1 = 0;  // Hz; centre1 > 0 sweeps to it
    double q = 2;
    double amp = 0.5;
    double attack = 0.002, decay = 0.02;
};

void AddNoise(Canvas& c, Noise& noise, const NoiseHit& h) {
    const long first = Samples(h.start);
    const int count = Samples(h.length);
    const double c1 = h.centre1 > 0 ? h.centre1 : h.centre0;
    BandPass bp;
    // A gentle low-pass on top keeps the hiss out of the top octave.
    const double smooth = 1 - std::exp(-kTwoPi * 6500 / kRate);
    double low = 0;
    for (int i = 0; i < count; ++i) {
        const double t = i / kRate;
        const double centre = h.centre0 * std::pow(c1 / h.centre0, t / h.length);
        const double env =
            h.amp * Ramp(t, h.attack) * std::exp(-t / h.decay) * Ramp(h.length - t, 0.005);
        low += smooth * (bp.Step(noise.Next(), centre, h.q) - low);
        c.Add(first + i, env * low);
    }
}

// Scales to the clip's level; one-shots also get a short fade at both ends,
// so whatever the parts do, the clip starts and ends in silence.
AudioClip Finish(std::string name, Canvas& c, double peak) {
    float top = 0;
    for (float v : c.s) top = std::max(top, std::fabs(v));
    const double scale = top > 0 ? peak / top : 0;
    const int n = static_cast<int>(c.s.size());
    for (int i = 0; i < n; ++i) {
        double g = scale;
        if (!c.wrap) g *= Ramp(i / kRate, 0.004) * Ramp((n - 1 - i) / kRate, 0.010);
        c.s[i] = static_cast<float>(c.s[i] * g);
    }
    return AudioClip{std::move(name), std::move(c.s)};
}

// Clip lengths used both by a recipe and by the table below.
constexpr double kWhooshSeconds = 0.45;
constexpr double kMusicBeat = 0.6;

// Timbres.
const std::vector<Partial> kSoftSquare = {{1, 1}, {3, 0.18, 1.6}, {5, 0.05, 2.5}};
const std::vector<Partial> kBell = {{1, 1}, {2.76, 0.22, 1.8}, {5.40, 0.07, 3}};
const std::vector<Partial> kWarm = {{1, 1}, {2, 0.28, 1.5}, {3, 0.08, 2}};
const std::vector<Partial> kMellow = {{1, 1}, {3, 0.1, 1.5}, {5, 0.03, 2}};

AudioClip Click(Canvas& c) {
    Noise noise(11);
    AddNote(c, {.length = 0.05,
                .f0 = 1350,
                .amp = 0.8,
                .attack = 0.001,
                .decay = 0.012,
                .partials = {{1, 1}, {2, 0.3, 1.5}}});
    AddNoise(c, noise, {.length = 0.02, .centre0 = 4200, .q = 3, .amp = 0.6, .decay = 0.004});
    return Finish("click", c, 0.35);
}

// The countdown's last seconds: a soft wooden knock, short and low enough to
// sit under the other cues.
AudioClip Tick(Canvas& c) {
    AddNote(c, {.length = 0.08,
                .f0 = 880,
                .f1 = 820,
                .amp = 0.55,
                .attack = 0.002,
                .decay = 0.025,
                .partials = {{1, 1}, {2.4, 0.25, 2}}});
    return Finish("tick", c, 0.3);
}

AudioClip Pop(Canvas& c) {
    AddNote(c, {.length = 0.15,
                .f0 = 260,
                .f1 = 760,
                .amp = 1,
                .attack = 0.003,
                .decay = 0.05,
                .partials = {{1, 1}, {2, 0.2, 1.5}}});
    return Finish("pop", c, 0.5);
}

AudioClip Burst(Canvas& c) {
    Noise noise(23);
    // The crack: a bright noise burst falling in pitch.
    AddNoise(c, noise,
             {.length = 0.18,
              .centre0 = 2600,
              .centre1 = 800,
              .q = 1.2,
              .amp = 1.6,
              .attack = 0.001,
              .decay = 0.035});
    // The body of the pot, a dull thump.
    AddNote(c, {.length = 0.16, .f0 = 170, .f1 = 85, .amp = 0.55, .attack = 0.002, .decay = 0.05});
    // Clay rings a little.
    AddNote(c, {.start = 0.005,
                .length = 0.55,
                .f0 = 1180,
                .amp = 0.16,
                .attack = 0.002,
                .decay = 0.14,
                .partials = {{1, 1}, {2.13, 0.5, 1.5}, {3.37, 0.25, 2}}});
    // Shards landing.
    const std::pair<double, double> shards[] = {{0.07, 3400}, {0.12, 2800}, {0.19, 3900}};
    for (auto [at, centre] : shards)
        AddNoise(c, noise,
                 {.start = at,
                  .length = 0.04,
                  .centre0 = centre,
                  .q = 4,
                  .amp = 0.5,
                  .attack = 0.001,
                  .decay = 0.008});
    return Finish("burst", c, 0.7);
}

AudioClip Whoosh(Canvas& c) {
    const double length = kWhooshSeconds;
    Noise noise(37);
    BandPass bp, bp2;
    const int n = static_cast<int>(c.s.size());
    for (int i = 0; i < n; ++i) {
        const double t = i / kRate, u = t / length;
        // Swells then fades, and rises in pitch as the ball passes.
        const double env = std::pow(std::sin(3.141592653589793 * u), 2) * (1 - 0.4 * u);
        const double centre = 350 * std::pow(5.0, u);
        const double x = noise.Next();
        c.Add(i, env * (bp.Step(x, centre, 1.3) + 0.4 * bp2.Step(x, centre * 2.1, 2)));
    }
    return Finish("whoosh", c, 0.45);
}

AudioClip Ready(Canvas& c) {
    AddNote(c, {.length = 0.13,
                .f0 = 620,
                .f1 = 930,
                .amp = 1,
                .attack = 0.006,
                .decay = 0.06,
                .partials = {{1, 1}, {3, 0.08, 2}}});
    return Finish("ready", c, 0.4);
}

AudioClip Star(Canvas& c) {
    AddNote(c, {.length = 0.85,
                .f0 = Midi(88),
                .amp = 0.8,
                .attack = 0.003,
                .decay = 0.3,
                .partials = kBell});
    AddNote(c, {.start = 0.09,
                .length = 0.85,
                .f0 = Midi(95),
                .amp = 0.7,
                .attack = 0.003,
                .decay = 0.35,
                .partials = kBell});
    return Finish("star", c, 0.55);
}

void CoinPing(Canvas& c, double at, double note, double amp, double decay) {
    AddNote(c, {.start = at,
                .length = 0.07,
                .f0 = Midi(note - 5),
                .amp = amp * 0.8,
                .attack = 0.002,
                .decay = 0.05,
                .partials = kSoftSquare});
    AddNote(c, {.start = at + 0.065,
                .length = decay * 3,
                .f0 = Midi(note),
                .amp = amp,
                .attack = 0.002,
                .decay = decay,
                .partials = kSoftSquare});
}

AudioClip Coin(Canvas& c) {
    CoinPing(c, 0, 88, 1, 0.12);
    return Finish("coin", c, 0.5);
}

AudioClip Coins(Canvas& c) {
    const double notes[] = {88, 91, 93, 96, 93, 100};
    for (int i = 0; i < 6; ++i) CoinPing(c, i * 0.085, notes[i], 1 - i * 0.08, 0.09);
    return Finish("coins", c, 0.55);
}

AudioClip Rattle(Canvas& c) {
    Noise noise(53);
    // The wheel slows down: the gap between ticks grows.
    double t = 0.0, gap = 0.045;
    int k = 0;
    while (t < 1.85) {
        AddNoise(c, noise,
                 {.start = t,
                  .length = 0.03,
                  .centre0 = 3000,
                  .q = 3,
                  .amp = 0.9,
                  .attack = 0.0008,
                  .decay = 0.006});
        AddNote(c, {.start = t,
                    .length = 0.05,
                    .f0 = (k % 2) ? 1750.0 : 1900.0,
                    .amp = 0.35,
                    .attack = 0.001,
                    .decay = 0.012});
        t += gap;
        gap *= 1.045;
        ++k;
    }
    return Finish("rattle", c, 0.45);
}

AudioClip Fail(Canvas& c) {
    const double notes[] = {67, 64, 60};
    for (int i = 0; i < 3; ++i)
        AddNote(c, {.start = i * 0.18,
                    .length = 0.22,
                    .f0 = Midi(notes[i]),
                    .amp = 0.8,
                    .attack = 0.008,
                    .decay = 0.25,
                    .partials = kMellow});
    AddNote(c, {.start = 0.54,
                .length = 0.58,
                .f0 = Midi(59),
                .f1 = Midi(55),
                .amp = 0.8,
                .attack = 0.01,
                .decay = 0.4,
                .release = 0.12,
                .partials = kMellow});
    return Finish("fail", c, 0.55);
}

AudioClip Success(Canvas& c) {
    const double notes[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i)
        AddNote(c, {.start = i * 0.12,
                    .length = 0.16,
                    .f0 = Midi(notes[i]),
                    .amp = 0.7,
                    .attack = 0.005,
                    .decay = 0.2,
                    .partials = kWarm});
    for (double note : {76.0, 79.0, 84.0})
        AddNote(c, {.start = 0.36,
                    .length = 0.7,
                    .f0 = Midi(note),
                    .amp = 0.45,
                    .attack = 0.006,
                    .decay = 0.35,
                    .release = 0.1,
                    .partials = kWarm});
    return Finish("success", c, 0.6);
}

// Four bars at 100 beats a minute, C - Am - F - G, with a pentatonic tune.
// The notes that ring past the last bar wrap round to the first.
AudioClip MenuMusic(Canvas& c) {
    constexpr double kBeat = kMusicBeat, kSlot = kBeat / 2;
    const double bass[] = {48, 45, 41, 43};
    const double chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 4 * kBeat;
        for (int b : {0, 2})
            AddNote(c, {.start = at + b * kBeat,
                        .length = 1.1,
                        .f0 = Midi(bass[bar]),
                        .amp = 0.32,
                        .attack = 0.01,
                        .decay = 0.45,
                        .release = 0.1,
                        .partials = kMellow});
        for (int off = 0; off < 4; ++off)
            for (double note : chords[bar])
                AddNote(c, {.start = at + (off + 0.5) * kBeat,
                            .length = 0.5,
                            .f0 = Midi(note),
                            .amp = 0.07,
                            .attack = 0.006,
                            .decay = 0.16,
                            .release = 0.08,
                            .partials = kWarm});
    }
    struct Tune {
        int slot;
        double note;
        int slots;
    };
    const Tune tune[] = {{0, 76, 2},  {2, 79, 2},  {4, 81, 1},  {5, 79, 1},  {6, 76, 2},
                         {8, 84, 2},  {10, 81, 2}, {12, 79, 2}, {14, 76, 2}, {16, 81, 2},
                         {18, 79, 1}, {19, 81, 1}, {20, 84, 2}, {22, 81, 2}, {24, 79, 2},
                         {26, 76, 2}, {28, 74, 3}};
    for (const Tune& n : tune)
        AddNote(c, {.start = n.slot * kSlot,
                    .length = n.slots * kSlot + 0.25,
                    .f0 = Midi(n.note),
                    .amp = 0.22,
                    .attack = 0.012,
                    .decay = 0.4,
                    .release = 0.12,
                    .partials = kBell});
    return Finish("menu_music", c, 0.5);
}

// The sling's rubber as it stretches: a few rubbing grains over a short
// nasal tone, both higher at each step of the pull.
AudioClip Creak(Canvas& c, int step, const char* name) {
    const double f = 210 * std::pow(1.26, step - 1);
    Noise noise(41 + static_cast<std::uint32_t>(step));
    AddNote(c, {.length = 0.11,
                .f0 = f,
                .f1 = f * 1.12,
                .amp = 0.45,
                .attack = 0.01,
                .decay = 0.05,
                .partials = kSoftSquare});
    for (int i = 0; i < 5; ++i)
        AddNoise(c, noise,
                 {.start = 0.008 + 0.017 * i,
                  .length = 0.02,
                  .centre0 = f * 6,
                  .q = 5,
                  .amp = 0.35,
                  .attack = 0.001,
                  .decay = 0.006});
    return Finish(name, c, 0.32);
}
AudioClip Creak1(Canvas& c) {
    return Creak(c, 1, "creak1");
}
AudioClip Creak2(Canvas& c) {
    return Creak(c, 2, "creak2");
}
AudioClip Creak3(Canvas& c) {
    return Creak(c, 3, "creak3");
}
AudioClip Creak4(Canvas& c) {
    return Creak(c, 4, "creak4");
}

// A release too short to throw: a soft, falling thud of loose rubber.
AudioClip Slack(Canvas& c) {
    AddNote(c, {.length = 0.16,
                .f0 = 240,
                .f1 = 150,
                .amp = 0.8,
                .attack = 0.008,
                .decay = 0.06,
                .partials = kMellow});
    return Finish("slack", c, 0.25);
}

// Each clip's recipe draws into a canvas of the clip's length, known
// without drawing it (a silent world needs only the length).
struct Entry {
    const char* name;
    AudioClip (*make)(Canvas&);
    double seconds;
    bool loop;
};
const Entry kClips[] = {
    {"click", Click, 0.06, false},    {"pop", Pop, 0.16, false},
    {"burst", Burst, 0.6, false},     {"whoosh", Whoosh, kWhooshSeconds, false},
    {"ready", Ready, 0.14, false},    {"star", Star, 0.95, false},
    {"coin", Coin, 0.5, false},       {"coins", Coins, 1.0, false},
    {"rattle", Rattle, 2.0, false},   {"fail", Fail, 1.15, false},
    {"success", Success, 1.1, false}, {"menu_music", MenuMusic, 16 * kMusicBeat, true},
    {"tick", Tick, 0.09, false},      {"creak1", Creak1, 0.12, false},
    {"creak2", Creak2, 0.12, false},  {"creak3", Creak3, 0.12, false},
    {"creak4", Creak4, 0.12, false},  {"slack", Slack, 0.17, false},
};

}  // namespace

const std::vector<std::string>& SynthClipNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Entry& e : kClips) v.emplace_back(e.name);
        return v;
    }();
    return names;
}

AudioClip SynthesiseClip(std::string_view name) {
    for (const Entry& e : kClips)
        if (name == e.name) {
            Canvas c(e.seconds, e.loop);
            return e.make(c);
        }
    return AudioClip{std::string(name), {}};
}

std::size_t SynthClipLength(std::string_view name) {
    for (const Entry& e : kClips)
        if (name == e.name) return static_cast<std::size_t>(Samples(e.seconds));
    return 0;
}

}  // namespace eng
