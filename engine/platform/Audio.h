#pragma once
// The sound service: plays the sound bank's effects by name and its music loop, behind an enabled
// switch, through SDL's audio device and our own mixer (engine/platform/Mixer). Every request is
// written to the trace: `sound` with its name, pitch and whether it played; `music` when the loop is
// asked to start or stop. Without an open device (headless runs, tests, a machine with no sound card)
// nothing is heard and the trace is the same, with played false.
//
// Main thread only. The device's callback runs on SDL's audio thread; the mixer is only touched under
// the device's lock.
#include <string>

namespace cw {

class Mixer;

class Audio {
public:
    // Loads the bank (content kind "sounds", see SoundBank.h) and, when `device` is true, opens the
    // default output device. A missing device is reported once and the game goes on silent.
    static void Open(bool device, const std::string& bankPath = "Sounds/Sounds");
    static void Close();
    static bool HasDevice();

    // Plays the effect `name` at `pitch` (1 = as recorded; 2 = an octave up). A name the bank lacks is
    // reported once and traced with played false.
    static void Play(const std::string& name, float pitch = 1.0f);
    // Starts the bank's music loop (again from its start if it was stopped); StopMusic fades it out.
    static void PlayMusic();
    static void StopMusic();
    static bool MusicWanted();

    // Off stops whatever sounds and keeps every later request silent; on again restarts the music if
    // it was wanted.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Holds every voice where it is (the game is paused) and lets them go on later.
    static void SetPaused(bool paused);
    static bool IsPaused();

    // The mixer voices are started on (tests read it; nullptr before Open).
    static Mixer* GetMixer();
};

}  // namespace cw
