#pragma once
// A decoded sound: mono 16-bit samples at the clip's own sample rate, read as values in [-1, 1). Read
// from WAV files holding 16-bit PCM, mono or stereo (stereo is averaged to mono: the game plays every
// effect centred). Kept at the files' 16 bits: floats would hold twice the memory for nothing heard.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cw {

struct SoundClip {
    std::vector<int16_t> samples;
    int sampleRate = 22050;

    // Sample i as a value in [-1, 1).
    float Sample(size_t i) const { return static_cast<float>(samples[i]) * (1.0f / 32768.0f); }
    // The nearest 16-bit sample to a value in [-1, 1] (clamped).
    static int16_t FromValue(float value);

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }

    // nullptr and *error (naming the file and what is wrong) when the file is missing or not such a WAV.
    static std::shared_ptr<SoundClip> ReadWav(const std::string& file, std::string* error);
    static std::shared_ptr<SoundClip> ParseWav(const uint8_t* data, size_t size, std::string* error);
    // The bytes of a 16-bit mono PCM WAV file holding these samples (clamped to [-1, 1]).
    static std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate);
};

}  // namespace cw
