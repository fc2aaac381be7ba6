#include "tools/soundgen/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cw::soundgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDt = 1.0 / kSampleRate;

using Buffer = std::vector<float>;

Buffer Silence(double seconds) { return Buffer(static_cast<size_t>(seconds * kSampleRate + 0.5), 0.0f); }

// A small deterministic noise source (an LCG), so every run writes the same bytes.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;  // [-1, 1)
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }
};

// Two-pole resonant band-pass (constant peak gain), for ringing noise into a pitch.
struct BandPass {
    double a1 = 0, a2 = 0, b0 = 0, b2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double hz, double q) {
        const double w = 2 * kPi * hz / kSampleRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float Step(float x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
};

struct LowPass {
    double k, y = 0;
    explicit LowPass(double hz) : k(1 - std::exp(-2 * kPi * hz / kSampleRate)) {}
    float Step(float x) { return static_cast<float>(y += k * (x - y)); }
};

double Decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }
// A quick rise so nothing starts with a click.
double Attack(double t, double seconds) { return t <= 0 ? 0 : t >= seconds ? 1 : t / seconds; }
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds `sample(t)` for t from `start` over `seconds`; with wrap, what runs past the end comes in at the
// start (the music loop's tails).
template <class F>
void AddAt(Buffer& b, double start, double seconds, F sample, bool wrap = false) {
    const size_t n = b.size();
    const long first = static_cast<long>(start * kSampleRate);
    const long count = static_cast<long>(seconds * kSampleRate);
    for (long i = 0; i < count; ++i) {
        long at = first + i;
        if (wrap) at %= static_cast<long>(n);
        if (at < 0 || at >= static_cast<long>(n)) continue;
        b[static_cast<size_t>(at)] += static_cast<float>(sample(i * kDt));
    }
}

// A tone whose pitch glides from f0 to f1 with time constant tau (its phase integrates the frequency).
template <class F>
void AddSweep(Buffer& b, double start, double seconds, double f0, double f1, double tau, F envelope) {
    double phase = 0;
    AddAt(b, start, seconds, [&](double t) {
        const double f = f1 + (f0 - f1) * std::exp(-t / tau);
        phase += 2 * kPi * f * kDt;
        return std::sin(phase) * envelope(t);
    });
}

// A struck bell or chime: inharmonic partials, the higher ones dying sooner.
void AddBell(Buffer& b, double start, double hz, double amp, double tau, bool wrap = false) {
    static const double ratios[] = {1.0, 2.0, 2.76, 4.07};
    static const double levels[] = {1.0, 0.45, 0.25, 0.12};
    AddAt(b, start, tau * 6, [&](double t) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += levels[k] * std::sin(2 * kPi * hz * ratios[k] * t) * Decay(t, tau / (1 + k));
        return amp * s * Attack(t, 0.002);
    }, wrap);
}

// A short burst of filtered noise.
void AddNoise(Buffer& b, double start, double seconds, double hz, double q, double amp, double tau, uint32_t seed,
              bool wrap = false) {
    Noise noise(seed);
    BandPass bp(hz, q);
    AddAt(b, start, seconds, [&](double t) { return amp * bp.Step(noise.Next()) * Decay(t, tau) * Attack(t, 0.001); }, wrap);
}

Buffer Normalised(Buffer b, float peak) {
    float top = 0.0f;
    for (float s : b) top = std::max(top, std::fabs(s));
    if (top > 0.0f) {
        for (float& s : b) s *= peak / top;
    }
    // A few milliseconds of fade at the end: a cut tail would click.
    const size_t fade = std::min<size_t>(b.size(), kSampleRate / 200);
    for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return b;
}

// A loose piece knocked off by the hand: a hollow wooden tok.
Buffer PieceKnocked() {
    Buffer b = Silence(0.16);
    AddSweep(b, 0, 0.16, 340, 190, 0.02, [](double t) { return Decay(t, 0.03) * Attack(t, 0.0015); });
    AddNoise(b, 0, 0.03, 2400, 1.2, 0.6, 0.005, 11);
    return Normalised(b, 0.9f);
}

// A vase breaking: a ceramic burst and shards ringing as they scatter.
Buffer VaseSmashed() {
    Buffer b = Silence(0.7);
    AddNoise(b, 0, 0.5, 3200, 0.8, 0.9, 0.07, 21);
    AddSweep(b, 0, 0.15, 220, 140, 0.03, [](double t) { return 0.5 * Decay(t, 0.04) * Attack(t, 0.001); });
    Noise pick(22);
    for (int i = 0; i < 12; ++i) {
        const double at = pick.Range(0.0f, 0.22f), hz = pick.Range(1900.0f, 5600.0f);
        AddBell(b, at, hz, pick.Range(0.12f, 0.3f), pick.Range(0.025f, 0.08f));
    }
    return Normalised(b, 0.9f);
}

// A multiplier wall breaking: a low thump under a crunch of rubble. Played higher as the multiplier grows.
Buffer WallBroken() {
    Buffer b = Silence(0.5);
    AddSweep(b, 0, 0.5, 120, 48, 0.06, [](double t) { return Decay(t, 0.13) * Attack(t, 0.002); });
    Noise noise(31);
    LowPass lp(1400);
    AddAt(b, 0, 0.45, [&](double t) { return 0.8 * lp.Step(noise.Next()) * Decay(t, 0.09) * Attack(t, 0.001); });
    Noise pick(32);
    for (int i = 0; i < 9; ++i) AddNoise(b, pick.Range(0.02f, 0.3f), 0.05, pick.Range(600, 1800), 3, 0.35, 0.012, 33 + i);
    return Normalised(b, 0.95f);
}

// A plank pushed into its slot: two knocks and the click of a latch.
Buffer PlankLocked() {
    Buffer b = Silence(0.3);
    AddSweep(b, 0, 0.12, 520, 400, 0.02, [](double t) { return Decay(t, 0.025) * Attack(t, 0.001); });
    AddSweep(b, 0.07, 0.12, 700, 560, 0.02, [](double t) { return Decay(t, 0.025) * Attack(t, 0.001); });
    AddBell(b, 0.075, 1850, 0.35, 0.05);
    AddNoise(b, 0.07, 0.02, 4000, 1.5, 0.4, 0.004, 41);
    return Normalised(b, 0.85f);
}

// A bridge laid over a gap: a bright rising arpeggio.
Buffer BridgeLaid() {
    Buffer b = Silence(0.9);
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) AddBell(b, 0.075 * i, NoteHz(notes[i]), 0.5 + 0.1 * i, 0.22);
    return Normalised(b, 0.85f);
}

// A checkpoint passed: a two-note chime.
Buffer Checkpoint() {
    Buffer b = Silence(0.8);
    AddBell(b, 0, NoteHz(79), 0.8, 0.3);     // G5
    AddBell(b, 0.11, NoteHz(84), 1.0, 0.35);  // C6
    return Normalised(b, 0.85f);
}

// The runner collapsing: a falling, wobbling tone and a thud as he lands.
Buffer RunnerDied() {
    Buffer b = Silence(1.0);
    double phase = 0;
    AddAt(b, 0, 0.75, [&](double t) {
        const double f = 440 * std::pow(0.25, t / 0.7) * (1 + 0.03 * std::sin(2 * kPi * 9 * t));
        phase += 2 * kPi * f * kDt;
        // A triangle, softer than a saw.
        const double tri = 2 / kPi * std::asin(std::sin(phase));
        return 0.55 * tri * Attack(t, 0.01) * (t < 0.6 ? 1 : Decay(t - 0.6, 0.05));
    });
    AddSweep(b, 0.62, 0.38, 110, 45, 0.05, [](double t) { return Decay(t, 0.1) * Attack(t, 0.002); });
    AddNoise(b, 0.62, 0.2, 500, 1, 0.5, 0.04, 51);
    return Normalised(b, 0.9f);
}

// One step of the score counting up: a tiny blip.
Buffer CountupTick() {
    Buffer b = Silence(0.05);
    AddAt(b, 0, 0.05, [](double t) { return std::sin(2 * kPi * 1760 * t) * Decay(t, 0.01) * Attack(t, 0.001); });
    return Normalised(b, 0.7f);
}

// A gap button struck by the hand: the clack of a big switch going down and a low clunk as it locks.
Buffer ButtonPress() {
    Buffer b = Silence(0.3);
    AddNoise(b, 0, 0.04, 3000, 2.0, 0.7, 0.006, 71);
    AddSweep(b, 0, 0.2, 900, 600, 0.01, [](double t) { return 0.5 * Decay(t, 0.02) * Attack(t, 0.001); });
    AddSweep(b, 0.045, 0.25, 180, 110, 0.03, [](double t) { return 0.9 * Decay(t, 0.06) * Attack(t, 0.002); });
    AddNoise(b, 0.045, 0.05, 1200, 1.5, 0.4, 0.01, 72);
    return Normalised(b, 0.85f);
}

// A button of the interface pressed: a soft pop.
Buffer UiClick() {
    Buffer b = Silence(0.1);
    AddSweep(b, 0, 0.1, 500, 950, 0.015, [](double t) { return Decay(t, 0.028) * Attack(t, 0.002); });
    return Normalised(b, 0.75f);
}

// Eight seconds, four bars at 120 beats a minute (C, A minor, F, G), that loop without a seam: every
// note's tail that runs past the end is added at the start.
Buffer Music() {
    constexpr double kBeat = 0.5;
    Buffer b = Silence(16 * kBeat);
    const int roots[4] = {48, 45, 41, 43};  // C3 A2 F2 G2
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const double barStart = bar * 4 * kBeat;
        // Pad: the chord held softly through the bar.
        for (int n : chords[bar]) {
            const double hz = NoteHz(n);
            AddAt(b, barStart, 4 * kBeat + 0.4, [hz](double t) {
                const double env = Attack(t, 0.25) * (t < 4 * kBeat ? 1 : Decay(t - 4 * kBeat, 0.12));
                return 0.05 * env * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * 2 * hz * t + 0.5));
            }, true);
        }
        // Bass: root, root, fifth, root on the eighths of each beat pair.
        const int pattern[8] = {0, 0, 7, 0, 0, 12, 7, 0};
        for (int e = 0; e < 8; ++e) {
            const double hz = NoteHz(roots[bar] + pattern[e]);
            AddAt(b, barStart + e * kBeat / 2, 0.3, [hz](double t) {
                const double s = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(2 * kPi * 2 * hz * t) +
                                 0.15 * std::sin(2 * kPi * 3 * hz * t);
                return 0.16 * s * Decay(t, 0.11) * Attack(t, 0.004);
            }, true);
        }
        // Arpeggio: the chord's notes an octave up, on the sixteenths.
        const int order[4] = {0, 1, 2, 1};
        for (int s = 0; s < 16; ++s) {
            const int note = chords[bar][order[s % 4]] + 12;
            AddBell(b, barStart + s * kBeat / 4, NoteHz(note), s % 4 == 0 ? 0.07 : 0.045, 0.09, true);
        }
        // Drums: a soft kick on beats 1 and 3, a hat on every off-beat.
        for (int beat = 0; beat < 4; ++beat) {
            const double at = barStart + beat * kBeat;
            if (beat % 2 == 0) {
                double phase = 0;
                AddAt(b, at, 0.25, [&phase](double t) {
                    phase += 2 * kPi * (50 + 90 * std::exp(-t / 0.03)) * kDt;
                    return 0.35 * std::sin(phase) * Decay(t, 0.08) * Attack(t, 0.002);
                }, true);
            }
            AddNoise(b, at + kBeat / 2, 0.06, 7000, 0.7, 0.12, 0.012, 60 + bar * 4 + beat, true);
        }
    }
    // Loud enough to carry, below the effects, which play over it.
    float top = 0.0f;
    for (float s : b) top = std::max(top, std::fabs(s));
    for (float& s : b) s *= 0.8f / top;
    return b;
}

}  // namespace

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes{
        {"piece_knocked", "Sounds/PieceKnocked.wav", PieceKnocked},
        {"vase_smashed", "Sounds/VaseSmashed.wav", VaseSmashed},
        {"wall_broken", "Sounds/WallBroken.wav", WallBroken},
        {"plank_locked", "Sounds/PlankLocked.wav", PlankLocked},
        {"bridge_laid", "Sounds/BridgeLaid.wav", BridgeLaid},
        {"checkpoint", "Sounds/Checkpoint.wav", Checkpoint},
        {"runner_died", "Sounds/RunnerDied.wav", RunnerDied},
        {"countup_tick", "Sounds/CountupTick.wav", CountupTick},
        {"button_press", "Sounds/ButtonPress.wav", ButtonPress},
        {"ui_click", "Sounds/UiClick.wav", UiClick},
        {"music", "Sounds/Music.wav", Music},
    };
    return recipes;
}

}  // namespace cw::soundgen
