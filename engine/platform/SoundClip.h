#pragma once
// A decoded sound: mono samples in [-1, 1] at the clip's own sample rate. Read from WAV files holding
// 16-bit PCM, mono or stereo (stereo is averaged to mono: the game plays every effect centred).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cw {

struct SoundClip {
    std::vector<float> samples;
    int sampleRate = 22050;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }

    // nullptr and *error (naming the file and what is wrong) when the file is missing or not such a WAV.
    static std::shared_ptr<SoundClip> ReadWav(const std::string& file, std::string* error);
    static std::shared_ptr<SoundClip> ParseWav(const uint8_t* data, size_t size, std::string* error);
    // The bytes of a 16-bit mono PCM WAV file holding these samples (clamped to [-1, 1]).
    static std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int sampleRate);
};

}  // namespace cw
