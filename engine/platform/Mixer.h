#pragma once
// Mixes playing sound clips into an output buffer: each voice at its own gain and pitch (the clip is
// resampled to the output rate, linearly), looping voices for music. Knows nothing of devices or
// threads; the audio service calls Mix from the device's callback under its lock.
//
// Two caps keep a burst of events from turning into noise: at most `maxCopies` copies of one clip at
// once (a new copy stops the oldest), and at most `maxVoices` voices in all (a new voice stops the
// oldest that does not loop). A stopped voice fades out over a few milliseconds instead of clicking.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/SoundClip.h"

namespace cw {

class Mixer {
public:
    explicit Mixer(int outputRate = 44100, int maxVoices = 24);

    // Starts a copy of `clip`; returns its voice id, or 0 when nothing starts (no clip, no samples,
    // gain or pitch not above 0).
    uint64_t Play(std::shared_ptr<const SoundClip> clip, float gain, float pitch, int maxCopies, bool loop = false);
    void Stop(uint64_t voice);
    void StopAll();
    // Adds `frames` frames of the mix to nothing: out is overwritten, `channels` interleaved copies of
    // the mono mix per frame.
    void Mix(float* out, int frames, int channels);

    bool IsPlaying(uint64_t voice) const;
    // Copies of this clip still sounding (fading ones not counted).
    int Copies(const SoundClip* clip) const;
    int VoiceCount() const;
    int OutputRate() const { return outputRate_; }
    void SetMasterGain(float gain) { masterGain_ = gain; }

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        uint64_t id = 0;
        double position = 0.0;  // in clip samples
        double step = 1.0;      // clip samples per output frame
        float gain = 1.0f;
        bool loop = false;
        int fadeLeft = -1;      // output frames left of the fade-out; -1 while not stopping
    };
    void Release(Voice& v);

    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    int outputRate_;
    int maxVoices_;
    int fadeFrames_;
    float masterGain_ = 1.0f;
    uint64_t nextId_ = 1;
};

}  // namespace cw
