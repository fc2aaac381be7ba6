/*
 * Voices are summed into a mono scratch buffer, which is scaled, softly limited and copied to the
 * output channels. Play appends a voice and may first send older ones into their fade; stopping a
 * voice starts that fade and leaves it in the list. Mix alone moves positions and fades along, and
 * removes finished voices at its end. The calls share the voice list without a lock of their own.
 */
#include "engine/platform/Mixer.h"

#include <algorithm>
#include <cmath>

namespace cw {

Mixer::Mixer(int outputRate, int maxVoices)
    : outputRate_(outputRate > 0 ? outputRate : 44100),
      maxVoices_(std::max(1, maxVoices)),
      fadeFrames_(std::max(1, outputRate_ / 200)) {}  // 5 ms

// A voice already fading keeps its count, so a second stop cannot bring it back to full gain.
void Mixer::Release(Voice& v) {
    if (v.fadeLeft < 0) v.fadeLeft = fadeFrames_;
}

uint64_t Mixer::Play(std::shared_ptr<const SoundClip> clip, float gain, float pitch, int maxCopies, bool loop) {
    // The negated comparisons also turn away NaN, which a plain "gain <= 0" would let through.
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || !(gain > 0.0f) || !(pitch > 0.0f)) return 0;
    // Oldest first: voices are kept in the order they started.
    int copies = Copies(clip.get());
    for (Voice& v : voices_) {
        // With maxCopies 2 and two copies sounding, the oldest is released, the count falls to 1
        // and the new copy makes two again. A limit below 1 counts as 1.
        if (copies < std::max(1, maxCopies)) break;
        if (v.clip == clip && v.fadeLeft < 0) {
            Release(v);
            --copies;
        }
    }
    // Counted after the copies were released, so a slot freed above does not cost another voice
    // its place.
    int sounding = VoiceCount();
    for (Voice& v : voices_) {
        if (sounding < maxVoices_) break;
        if (!v.loop && v.fadeLeft < 0) {
            Release(v);
            --sounding;
        }
    }
    Voice v;
    v.clip = std::move(clip);
    v.id = nextId_++;
    // A 22050 Hz clip at 44100 Hz output and pitch 1 steps by 0.5, so each clip sample spans two
    // frames; pitch 2 makes it 1.0.
    v.step = static_cast<double>(v.clip->sampleRate) / outputRate_ * pitch;
    v.gain = gain;
    v.loop = loop;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::Stop(uint64_t voice) {
    for (Voice& v : voices_) {
        if (v.id == voice) Release(v);
    }
}

void Mixer::StopAll() {
    for (Voice& v : voices_) Release(v);
}

bool Mixer::IsPlaying(uint64_t voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice && v.fadeLeft < 0; });
}

int Mixer::Copies(const SoundClip* clip) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [&](const Voice& v) { return v.clip.get() == clip && v.fadeLeft < 0; }));
}

int Mixer::VoiceCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fadeLeft < 0; }));
}

void Mixer::Mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    scratch_.assign(static_cast<size_t>(frames), 0.0f);
    for (Voice& v : voices_) {
        const SoundClip& s = *v.clip;
        const double length = static_cast<double>(s.samples.size());
        for (int i = 0; i < frames; ++i) {
            if (v.fadeLeft == 0) break;
            if (v.position >= length) {
                if (!v.loop) break;
                // The remainder keeps the fraction past the end, so a loop does not drift, and it
                // copes with a step longer than the clip.
                v.position = std::fmod(v.position, length);
            }
            const size_t a = static_cast<size_t>(v.position);
            const float t = static_cast<float>(v.position - static_cast<double>(a));
            // The sample after the last is silence, or the first again when looping.
            const float here = s.Sample(a);
            const float next = a + 1 < s.samples.size() ? s.Sample(a + 1) : (v.loop ? s.Sample(0) : 0.0f);
            float sample = here + (next - here) * t;
            float gain = v.gain;
            if (v.fadeLeft > 0) {
                // At 44100 Hz the fade takes 220 frames, with factors from 220/220 down to 1/220.
                gain *= static_cast<float>(v.fadeLeft) / static_cast<float>(fadeFrames_);
                --v.fadeLeft;
            }
            scratch_[static_cast<size_t>(i)] += sample * gain;
            v.position += v.step;
        }
    }
    // The survivors keep their order, which Play relies on to find the oldest. A loop past its end
    // stays and wraps in the next Mix.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     return v.fadeLeft == 0 || (!v.loop && v.position >= static_cast<double>(v.clip->samples.size()));
                                 }),
                  voices_.end());
    for (int i = 0; i < frames; ++i) {
        float x = scratch_[static_cast<size_t>(i)] * masterGain_;
        // Soft limit above 0.75 so that a loud moment bends instead of clipping hard.
        const float knee = 0.75f;
        const float ax = std::fabs(x);
        // The curve meets the straight part at the knee with the same slope and levels off at 1:
        // an input of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94.
        if (ax > knee) x = std::copysign(knee + (1.0f - knee) * std::tanh((ax - knee) / (1.0f - knee)), x);
        for (int c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = x;
    }
}

}  // namespace cw
