/*
 * Looks effects up by name in a loaded bank and starts them as voices on a mixer, from which SDL's
 * audio thread pulls samples through Callback. One shared State holds the bank, mixer and device
 * along with the enabled, paused and music-wanted flags. Those flags outlive Close, so what was
 * set before Open takes effect once a device is there. Open makes the mixer before the device
 * because the callback keeps a raw pointer to it, and Close releases them in the opposite order.
 */
#include "engine/platform/Audio.h"

#include <SDL.h>

#include <memory>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Mixer.h"
#include "engine/platform/SoundBank.h"

namespace cw {
namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct State {
    std::shared_ptr<SoundBank> bank;
    std::string bankPath;
    std::unique_ptr<Mixer> mixer;
    SDL_AudioDeviceID device = 0;
    bool sdlStarted = false;
    bool enabled = true;
    bool paused = false;
    bool musicWanted = false;
    uint64_t musicVoice = 0;
    uint32_t jitterSeed = 0x9E3779B9u;  // its own sequence: sounds never shift the game's random draws
    std::set<std::string> reported;
};

State& S() {
    static State s;
    return s;
}

void Callback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    // SDL counts bytes, the mixer frames: 8192 bytes / (4 * 2) = 1024 stereo frames.
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * kChannels), kChannels);
}

// Holds the device's lock for the scope, so the callback never sees the mixer half changed.
struct Locked {
    SDL_AudioDeviceID device;
    explicit Locked(SDL_AudioDeviceID d) : device(d) {
        // Device 0 means none is open: no callback runs, so there is nothing to lock out.
        if (device) SDL_LockAudioDevice(device);
    }
    ~Locked() {
        if (device) SDL_UnlockAudioDevice(device);
    }
};

float Jitter(State& s, float share) {
    if (share <= 0.0f) return 1.0f;
    // Unsigned overflow wraps, which the sequence relies on. The top 24 bits are used below, as
    // many as a float holds exactly, so unit never rounds up to 1.
    s.jitterSeed = s.jitterSeed * 1664525u + 1013904223u;
    const float unit = static_cast<float>(s.jitterSeed >> 8) / static_cast<float>(1u << 24);  // [0, 1)
    // Spreads the factor evenly around 1: with share 0.1, unit 0 gives 0.9, 0.5 gives 1.0 and 0.75
    // gives 1.05.
    return 1.0f + share * (2.0f * unit - 1.0f);
}

bool Audible(const State& s) { return s.enabled && s.device != 0 && s.mixer; }

void StartMusic(State& s) {
    if (!Audible(s) || !s.bank || !s.bank->music.clip) return;
    Locked lock(s.device);
    // A loop that is still playing is left alone, so repeated requests neither restart it nor
    // stack a second one.
    if (s.musicVoice && s.mixer->IsPlaying(s.musicVoice)) return;
    s.musicVoice = s.mixer->Play(s.bank->music.clip, s.bank->music.volume, 1.0f, 1, true);
}

void ReportOnce(State& s, const std::string& name, const std::string& message) {
    // The insert fails for a name already in the set, so each is reported once until Close clears
    // the set.
    if (!s.reported.insert(name).second) return;
    ContentErrors::Report(s.bankPath.empty() ? "(no sound bank)" : s.bankPath, name, message);
}

}  // namespace

void Audio::Open(bool device, const std::string& bankPath) {
    Close();
    State& s = S();
    s.bankPath = bankPath;
    s.bank = Assets::Load<SoundBank>(bankPath);
    if (!s.bank) ReportOnce(s, "kind", "the sound bank could not be loaded; the game plays silent");
    // Made even when no device is wanted, so GetMixer has one to return in headless runs; Audible
    // still keeps Play from starting voices on it.
    s.mixer = std::make_unique<Mixer>(kRate);
    if (!device) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("sound", std::string("no sound: ") + SDL_GetError());
        return;
    }
    s.sdlStarted = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;  // about 23 ms: short enough that a hit and its sound feel as one
    want.callback = Callback;
    want.userdata = s.mixer.get();
    // No changes allowed: SDL converts our format to the device's, so the mixer keeps one rate.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (s.device == 0) {
        Log::Warning("sound", std::string("no sound device (") + SDL_GetError() + "); playing silent");
        return;
    }
    // SDL opens a device paused, so this call is also what sets the callback running.
    SDL_PauseAudioDevice(s.device, s.paused ? 1 : 0);
    if (s.musicWanted) StartMusic(s);
}

void Audio::Close() {
    State& s = S();
    // Closing the device ends its callback, so the mixer must not be freed before this.
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
    s.musicVoice = 0;
    if (s.sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The last SDL user out frees SDL's own state too, so nothing of it is left at exit.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    s.sdlStarted = false;
    s.mixer.reset();
    s.bank.reset();
    s.reported.clear();
}

bool Audio::HasDevice() { return S().device != 0; }

void Audio::Play(const std::string& name, float pitch) {
    State& s = S();
    bool played = false;
    const SoundEntry* entry = s.bank ? s.bank->Find(name) : nullptr;
    // The lookup comes before the Audible check, so a wrong name is reported in silent runs too.
    // Without a bank no name is reported, since Open has already reported the bank itself.
    if (s.bank && !entry) ReportOnce(s, "effects." + name, "no such effect: \"" + name + "\" is played but not listed");
    if (entry && Audible(s)) {
        Locked lock(s.device);
        played = s.mixer->Play(entry->clip, entry->volume, pitch * Jitter(s, entry->pitchJitter), entry->maxCopies) != 0;
    }
    Trace::Write("sound", {{"name", name}, {"pitch", pitch}, {"played", played}});
}

void Audio::PlayMusic() {
    State& s = S();
    s.musicWanted = true;
    StartMusic(s);
    Trace::Write("music", {{"playing", true}, {"played", Audible(s) && s.musicVoice != 0}});
}

void Audio::StopMusic() {
    State& s = S();
    s.musicWanted = false;
    if (s.mixer && s.musicVoice) {
        Locked lock(s.device);
        s.mixer->Stop(s.musicVoice);
    }
    // Forgetting the voice at once lets a PlayMusic during the fade start a new loop instead of
    // finding the old one still playing.
    s.musicVoice = 0;
    Trace::Write("music", {{"playing", false}});
}

bool Audio::MusicWanted() { return S().musicWanted; }

void Audio::SetEnabled(bool enabled) {
    State& s = S();
    if (s.enabled == enabled) return;
    s.enabled = enabled;
    if (!enabled && s.mixer) {
        Locked lock(s.device);
        s.mixer->StopAll();
        // musicWanted stays as it was; that is how switching on again knows to restart the loop.
        s.musicVoice = 0;
    }
    if (enabled && s.musicWanted) StartMusic(s);
}

bool Audio::IsEnabled() { return S().enabled; }

void Audio::SetPaused(bool paused) {
    State& s = S();
    s.paused = paused;
    // A paused device asks for no samples, so voices keep their place, and one started meanwhile
    // is first heard on resume.
    if (s.device) SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
}

bool Audio::IsPaused() { return S().paused; }

Mixer* Audio::GetMixer() { return S().mixer.get(); }

}  // namespace cw
