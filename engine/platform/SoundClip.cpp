/*
 * Converts between WAV bytes and 16-bit mono samples. ReadWav loads a whole file into memory and
 * hands it to ParseWav, which walks the chunks, checks the format and mixes stereo down to mono.
 * EncodeWav goes the other way, from float samples to a complete file with a 44-byte header. The
 * small helpers at the top read and write numbers byte by byte, so the result does not depend on
 * the machine's byte order.
 */
#include "engine/platform/SoundClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace cw {
namespace {

// WAV numbers are little-endian: the lowest byte comes first. The caller must have checked that
// four bytes are there.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::shared_ptr<SoundClip> SoundClip::ParseWav(const uint8_t* data, size_t size, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<SoundClip> {
        if (error) *error = why;
        return nullptr;
    };
    // The size test comes first so that a shorter buffer is never read. Bytes 4 to 7, the size the
    // file claims for itself, are not looked at.
    if (size < 12 || std::string(reinterpret_cast<const char*>(data), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(data + 8), 4) != "WAVE") {
        return fail("not a WAV file (no RIFF/WAVE header)");
    }
    int channels = 0, rate = 0, bits = 0, format = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    // Chunks follow the header one after another, each padded to an even size.
    for (size_t at = 12; at + 8 <= size;) {
        const std::string tag(reinterpret_cast<const char*>(data + at), 4);
        const size_t length = U32(data + at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= size, so this subtraction cannot wrap, whereas
        // body + length could where size_t is 32 bits.
        if (length > size - body) return fail("the \"" + tag + "\" chunk runs past the end of the file");
        if (tag == "fmt ") {
            if (length < 16) return fail("the format chunk is too short");
            format = U16(data + body);
            channels = U16(data + body + 2);
            rate = static_cast<int>(U32(data + body + 4));
            bits = U16(data + body + 14);
        } else if (tag == "data") {
            pcm = data + body;
            pcmSize = length;
        }
        // An odd length has one pad byte after it: a 5-byte body at 44 puts the next chunk at 50.
        // Chunks with other tags are stepped over the same way.
        at = body + length + (length & 1);
    }
    // Checked after the walk, so the format and data chunks may come in either order.
    if (format == 0) return fail("no format chunk");
    if (format != 1 || bits != 16) return fail("only 16-bit PCM is read (this one has format " +
                                               std::to_string(format) + ", " + std::to_string(bits) + " bits)");
    if (channels < 1 || channels > 2) return fail("only mono or stereo is read (" + std::to_string(channels) + " channels)");
    // A rate too big for int turns negative in the cast above and is refused here as well.
    if (rate < 4000 || rate > 192000) return fail("sample rate " + std::to_string(rate) + " Hz is out of range");
    if (!pcm) return fail("no data chunk");

    auto clip = std::make_shared<SoundClip>();
    clip->sampleRate = rate;
    // A frame is one 16-bit sample per channel. Division drops a partial last frame: 10 bytes of
    // stereo give 2 frames.
    const size_t frames = pcmSize / (2u * static_cast<size_t>(channels));
    clip->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Summed as int because two samples can exceed 16 bits: 30000 + 30000 is 60000, which
        // averages back to 30000.
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += static_cast<int16_t>(U16(pcm + (i * channels + c) * 2));
        clip->samples[i] = static_cast<int16_t>(sum / channels);
    }
    return clip;
}

// Scales by 32768 to mirror Sample. 1.0 would become 32768, one past the largest int16_t, so it is
// clamped to 32767.
int16_t SoundClip::FromValue(float value) {
    return static_cast<int16_t>(std::clamp<long>(std::lround(value * 32768.0f), -32768, 32767));
}

std::shared_ptr<SoundClip> SoundClip::ReadWav(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + file;
        return nullptr;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto clip = ParseWav(bytes.data(), bytes.size(), &why);
    if (!clip && error) *error = file + ": " + why;
    return clip;
}

std::vector<uint8_t> SoundClip::EncodeWav(const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 samples
    // give 200 data bytes and 236 here.
    Put32(out, 36 + dataSize);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame (2) and bits per sample (16); these must agree with
    // the mono 16-bit format.
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataSize);
    for (float s : samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 keeps both ends in range: 1 becomes 32767 and -1 becomes -32767.
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return out;
}

}  // namespace cw
