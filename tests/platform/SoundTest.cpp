// The sound engine without a device: WAV files, the mixer's arithmetic and caps, the sound bank as
// content, and the service's trace and switch.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/core/Trace.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/SoundBank.h"
#include "engine/platform/SoundClip.h"
#include "engine/scene/Assets.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ContentFixture.h"

namespace cw {
namespace {

// Fills the whole clip with one value, so the level in the mixed output tells how many voices
// sound and at what gain, wherever each voice is reading. The default rate equals that of the
// mixers built with 1000, where one clip sample then lasts one output frame at pitch 1.
std::shared_ptr<SoundClip> Constant(float value, size_t samples, int rate = 1000) {
    auto c = std::make_shared<SoundClip>();
    c->samples.assign(samples, SoundClip::FromValue(value));
    c->sampleRate = rate;
    return c;
}

// Mixing moves the voices on, so each call uses up `frames` frames of every clip and a second call
// continues where the first ended. With one channel, out[i] is simply frame i.
std::vector<float> MixMono(Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    m.Mix(out.data(), frames, 1);
    return out;
}

// An ofstream does not create directories, hence the first step. The stream is a temporary, so it
// is flushed and closed by the end of its statement and the file can be read as soon as this
// returns.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

TEST(SoundClip, WavRoundTripKeepsSamplesAndRate) {
    // The last sample lies outside the range on purpose: it has to come back as 1.0, not wrapped
    // round to a negative number.
    const std::vector<float> samples{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 2.0f};
    const auto bytes = SoundClip::EncodeWav(samples, 22050);
    // 44 bytes of header and two bytes a sample: seven samples make 58 bytes.
    EXPECT_EQ(bytes.size(), 44 + samples.size() * 2);
    std::string error;
    auto clip = SoundClip::ParseWav(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleRate, 22050);
    ASSERT_EQ(clip->samples.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // The tolerance is about two steps of a 16-bit sample, enough for rounding on the way out
        // and back.
        EXPECT_NEAR(clip->Sample(i), std::clamp(samples[i], -1.0f, 1.0f), 1.0f / 16000) << i;
    }
}

TEST(SoundClip, StereoIsAveragedToMono) {
    // Four mono samples are relabelled as two stereo frames by patching the channel count alone.
    // The frames average to (0.5 - 0.5) / 2 = 0 and (0.25 + 0.75) / 2 = 0.5, and the clip has half
    // as many samples as the file.
    auto bytes = SoundClip::EncodeWav({0.5f, -0.5f, 0.25f, 0.75f}, 8000);
    bytes[22] = 2;  // channels
    std::string error;
    auto clip = SoundClip::ParseWav(bytes.data(), bytes.size(), &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->samples.size(), 2u);
    EXPECT_NEAR(clip->Sample(0), 0.0f, 1e-4);
    EXPECT_NEAR(clip->Sample(1), 0.5f, 1e-4);
}

TEST(SoundClip, BadFilesAreNamedNotRead) {
    // The patched cases below each start from a copy of this 50-byte file and spoil one thing, so
    // the message must come from that one fault.
    const auto good = SoundClip::EncodeWav({0.1f, 0.2f, 0.3f}, 22050);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // An empty vector may hand over a null data pointer with size 0, so the size has to be checked
    // before a byte is read.
    cases.push_back({"empty", {}, "not a WAV"});
    // Twelve bytes, as long as the RIFF/WAVE opening of a real file, so the contents and not the
    // length must give it away.
    auto text = std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    cases.push_back({"text", text, "not a WAV"});
    auto eightBit = good;
    eightBit[34] = 8;
    cases.push_back({"8-bit", eightBit, "16-bit PCM"});
    auto floatFormat = good;
    floatFormat[20] = 3;
    cases.push_back({"float", floatFormat, "16-bit PCM"});
    auto cut = good;
    // The data chunk still announces 6 bytes but only 2 follow its header: 46 - 44.
    cut.resize(46);
    cases.push_back({"cut data chunk", cut, "runs past the end"});
    auto noData = good;
    // The file ends right after the format chunk, 12 + 24 bytes in, so the format is readable and
    // the samples are missing altogether.
    noData.resize(36);
    cases.push_back({"no data", noData, "no data chunk"});
    auto sixChannels = good;
    sixChannels[22] = 6;
    cases.push_back({"six channels", sixChannels, "mono or stereo"});
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(SoundClip::ParseWav(c.bytes.data(), c.bytes.size(), &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(SoundClip::ReadWav("/nowhere/x.wav", &error));
    EXPECT_NE(error.find("/nowhere/x.wav"), std::string::npos);
}

TEST(Mixer, ResamplesToTheOutputRateAndScalesByGain) {
    Mixer m(2000);
    auto clip = Constant(0.5f, 100, 1000);  // 0.1 s at 1 kHz lasts 200 frames at 2 kHz
    // The last argument caps the copies of this clip. The result is the voice's id, with 0 meaning
    // that nothing was started.
    ASSERT_NE(m.Play(clip, 0.8f, 1.0f, 4), 0u);
    auto out = MixMono(m, 300);
    EXPECT_NEAR(out[0], 0.4f, 1e-5);
    EXPECT_NEAR(out[150], 0.4f, 1e-5);
    // Exactly zero, since the clip ran out at frame 200. The finished voice is dropped during the
    // mix, which is why the count below is 0.
    EXPECT_EQ(out[250], 0.0f);
    EXPECT_EQ(m.VoiceCount(), 0);
}

TEST(Mixer, PitchChangesHowFastTheClipPlays) {
    // A ramp makes the read position visible in the output.
    auto ramp = std::make_shared<SoundClip>();
    ramp->sampleRate = 1000;
    // Sample i holds i / 200, so an output value times 200 gives the read position. Frame 20 reads
    // position 10 at pitch 0.5 (0.05) and position 40 at pitch 2 (0.2).
    for (int i = 0; i < 100; ++i) ramp->samples.push_back(SoundClip::FromValue(static_cast<float>(i) / 200.0f));
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        Mixer m(1000);
        m.Play(ramp, 1.0f, pitch, 1);
        auto out = MixMono(m, 60);
        // Within a step of the clip's 16 bits.
        EXPECT_NEAR(out[20], 20.0f * pitch / 200.0f, 1.0f / 32768) << pitch;
        // Played faster, the clip ends sooner.
        const int frames = static_cast<int>(std::count_if(out.begin() + 1, out.end(), [](float v) { return v != 0.0f; })) + 1;
        // The ramp's own first sample is 0, so the count skips frame 0 and adds it back. Only
        // pitch 2 ends within the 60 mixed frames, after 100 / 2 = 50; the slower two would need
        // 200 and 100 and are cut to 60.
        EXPECT_EQ(frames, std::min(60, static_cast<int>(std::ceil(100 / pitch)))) << pitch;
    }
}

TEST(Mixer, CopiesOfOneClipAreCappedOldestFirst) {
    // A limit of 32 voices is far above the seven started here, so only the cap on copies can stop
    // any.
    Mixer m(1000, 32);
    auto smash = Constant(0.1f, 1000);
    // Same contents as the first clip but a separate object: copies are counted by clip pointer,
    // so this one does not use up the other's cap.
    auto other = Constant(0.1f, 1000);
    std::vector<uint64_t> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(m.Play(smash, 1.0f, 1.0f, 3));
    m.Play(other, 1.0f, 1.0f, 3);
    EXPECT_EQ(m.Copies(smash.get()), 3);
    EXPECT_EQ(m.Copies(other.get()), 1);
    // A stopped copy counts as not playing at once, although its fade is still to be mixed.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.IsPlaying(ids[i])) << i;
    for (int i = 3; i < 6; ++i) EXPECT_TRUE(m.IsPlaying(ids[i])) << i;
    // The stopped copies fade out instead of being cut: still sounding the first frame, gone after.
    auto out = MixMono(m, 20);
    // The four live voices add up to 4 * 0.1 = 0.4; whatever lies above that is the fading copies.
    EXPECT_GT(out[0], 0.4f);
    EXPECT_NEAR(out[19], 0.4f, 4.0f / 32768) << "four copies, each within a step of 16 bits";
}

TEST(Mixer, TheVoiceLimitSparesTheMusic) {
    Mixer m(1000, 4);
    auto music = Constant(0.1f, 50);
    const uint64_t loop = m.Play(music, 1.0f, 1.0f, 1, true);
    // Each pass makes a new clip, so the cap of 4 copies never applies and the limit of the whole
    // mixer has to act. The loop is the oldest voice and would be the first to go if age alone
    // decided.
    for (int i = 0; i < 10; ++i) m.Play(Constant(0.1f, 50), 1.0f, 1.0f, 4);
    EXPECT_EQ(m.VoiceCount(), 4);
    EXPECT_TRUE(m.IsPlaying(loop));
    // A loop goes on past its end.
    MixMono(m, 500);
    EXPECT_TRUE(m.IsPlaying(loop));
    EXPECT_EQ(m.VoiceCount(), 1);
    m.StopAll();
    // Stopped voices fade, so the mixer gets some frames to finish them before the count is read.
    MixMono(m, 50);
    EXPECT_EQ(m.VoiceCount(), 0);
}

TEST(Mixer, LoudMomentsBendBelowFullScaleAndFillEveryChannel) {
    Mixer m(1000);
    // Eight voices of 0.9 would sum to 7.2. The result has to stay at or under 1 and still be
    // louder than one voice alone.
    for (int i = 0; i < 8; ++i) m.Play(Constant(0.9f, 100), 1.0f, 1.0f, 8);
    std::vector<float> out(20);
    // Ten frames of two interleaved channels fill the 20 floats, so out[4] and out[5] are the left
    // and right of frame 2.
    m.Mix(out.data(), 10, 2);
    EXPECT_LE(out[4], 1.0f);
    EXPECT_GT(out[4], 0.9f);
    EXPECT_EQ(out[4], out[5]);
    // Nothing to play gives id 0: no clip, a clip without samples, a gain of zero, and a pitch of
    // zero, which would never move through the clip.
    EXPECT_FALSE(m.Play(nullptr, 1.0f, 1.0f, 1));
    EXPECT_FALSE(m.Play(Constant(0.1f, 0), 1.0f, 1.0f, 1));
    EXPECT_FALSE(m.Play(Constant(0.1f, 5), 0.0f, 1.0f, 1));
    EXPECT_FALSE(m.Play(Constant(0.1f, 5), 1.0f, 0.0f, 1));
}

// Points the content root at a scratch directory holding one good WAV; each test writes its own
// bank there before anything loads it.
class SoundBankTest : public test::ContentFixture {
protected:
    void SetUp() override {
        content.Use(dir.path.string());
        WriteFile(dir.path / "Sounds/Tok.wav", SoundClip::EncodeWav({0.1f, 0.2f, 0.3f}, 22050));
    }
    // Audio and Trace are global and outlive the test. They are closed here as well as in the
    // tests, because a failed ASSERT leaves the body early; closing twice, or without having
    // opened, has to be harmless.
    void TearDown() override {
        Audio::Close();
        Trace::Close();
    }
    void WriteBank(const std::string& json) { std::ofstream(dir.path / "Sounds/Sounds.json") << json; }
    // Closes the trace first so that all its lines are on disk, which means nothing played
    // afterwards is recorded. Each line is a JSON document of its own, and a malformed one throws
    // and fails the test.
    std::vector<nlohmann::json> TraceLines() {
        Trace::Close();
        std::vector<nlohmann::json> out;
        std::ifstream in(dir.path / "trace.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    test::ScratchDir dir;
};

TEST_F(SoundBankTest, BadEntriesAreReportedAndTheRestLoads) {
    // One entry is good and each of the others breaks a single rule. "notwav" names the bank
    // itself, a file that exists but is not a sound, unlike the missing music file.
    WriteBank(R"({"kind": "sounds",
      "music": {"file": "Sounds/Missing.wav"},
      "effects": {
        "tok": {"file": "Sounds/Tok.wav", "volume": 0.5, "maxCopies": 2, "pitchJitter": 0.1},
        "loud": {"file": "Sounds/Tok.wav", "volume": 3},
        "many": {"file": "Sounds/Tok.wav", "maxCopies": 2.5},
        "nofile": {"volume": 1},
        "notwav": {"file": "Sounds/Sounds.json"}}})");
    auto bank = Assets::Load<SoundBank>("Sounds/Sounds");
    ASSERT_TRUE(bank);
    ASSERT_TRUE(bank->Find("tok"));
    EXPECT_EQ(bank->Find("tok")->maxCopies, 2);
    EXPECT_FLOAT_EQ(bank->Find("tok")->volume, 0.5f);
    EXPECT_EQ(bank->effects.size(), 1u);
    // Music that cannot be read leaves an empty clip and does not cost the bank its effects.
    EXPECT_FALSE(bank->music.clip);
    const std::pair<const char*, const char*> expected[] = {
        {"music.file", "Missing.wav"},    {"effects.loud.volume", "0 to 1"},
        {"effects.many.maxCopies", "whole number"}, {"effects.nofile.file", "WAV file"},
        {"effects.notwav.file", "not a WAV"}};
    // Looks for each expected report anywhere in the list, so the order of loading does not
    // matter.
    for (auto [field, words] : expected) {
        bool found = false;
        for (const auto& e : ContentErrors::All()) {
            if (e.field == field && e.message.find(words) != std::string::npos) found = true;
        }
        EXPECT_TRUE(found) << field;
    }
}

TEST_F(SoundBankTest, WithoutADeviceEverySoundIsTracedAndNothingStarts) {
    WriteBank(R"({"kind": "sounds", "music": {"file": "Sounds/Tok.wav"},
                  "effects": {"tok": {"file": "Sounds/Tok.wav"}}})");
    ASSERT_TRUE(Trace::Open((dir.path / "trace.jsonl").string()));
    Audio::Open(false);
    EXPECT_FALSE(Audio::HasDevice());
    Audio::Play("tok", 1.5f);
    // Played twice to show the difference between the two records: the trace gets a line for each
    // call, the error list a single entry.
    Audio::Play("nothing");
    Audio::Play("nothing");
    Audio::PlayMusic();
    // The wish for music is kept apart from its sounding: it is set although no voice was started.
    EXPECT_TRUE(Audio::MusicWanted());
    ASSERT_TRUE(Audio::GetMixer());
    EXPECT_EQ(Audio::GetMixer()->VoiceCount(), 0);
    auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "sound");
    EXPECT_EQ(lines[0]["name"], "tok");
    EXPECT_FLOAT_EQ(lines[0]["pitch"].get<float>(), 1.5f);
    EXPECT_EQ(lines[0]["played"], false);
    EXPECT_EQ(lines[1]["name"], "nothing");
    EXPECT_EQ(lines[3]["event"], "music");
    // A name the bank lacks is reported once, however often it is played.
    size_t reports = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& e : ContentErrors::All()) reports += e.field == "effects.nothing";
    EXPECT_EQ(reports, 1u);
}

TEST_F(SoundBankTest, OnADeviceTheSwitchDecidesWhatPlays) {
    WriteBank(R"({"kind": "sounds", "music": {"file": "Sounds/Tok.wav"},
                  "effects": {"tok": {"file": "Sounds/Tok.wav", "maxCopies": 1}}})");
    // SDL's dummy driver stands in for a sound card: it opens, pulls the mix and plays it nowhere.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Trace::Open((dir.path / "trace.jsonl").string()));
    Audio::SetPaused(true);  // the callback holds still, so the voices stay where the test put them
    Audio::Open(true);
    ASSERT_TRUE(Audio::HasDevice());
    Audio::PlayMusic();
    Audio::Play("tok");
    // One voice for the looping music and one for the effect.
    EXPECT_EQ(Audio::GetMixer()->VoiceCount(), 2);
    Audio::SetEnabled(false);
    EXPECT_EQ(Audio::GetMixer()->VoiceCount(), 0);
    // Refused while the sound is off, yet still traced, with "played" false.
    Audio::Play("tok");
    Audio::SetEnabled(true);  // the music comes back; the effect played while off does not
    EXPECT_EQ(Audio::GetMixer()->VoiceCount(), 1);
    // The pause and the environment variable belong to the process, not to this test, so both are
    // undone before the checks that may leave the body early.
    Audio::SetPaused(false);
    Audio::Close();
    unsetenv("SDL_AUDIODRIVER");
    auto lines = TraceLines();
    // One line for PlayMusic and one for each Play; the music's return through the switch writes
    // none.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "music");
    EXPECT_EQ(lines[0]["played"], true);
    EXPECT_EQ(lines[1]["played"], true);
    EXPECT_EQ(lines[2]["played"], false);
}

}  // namespace
}  // namespace cw
