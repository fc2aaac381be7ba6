#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <cstdint>
#include <iostream>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace cw {
namespace {

// SDL rumble on the first haptic device; nothing plays when there is none.
class SdlRumble : public Haptics::Backend {
 public:
  SdlRumble() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    initialised = true;
    for (int i = 0; i < SDL_NumHaptics() && !device; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (!h) continue;
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) device = h;
      else SDL_HapticClose(h);
    }
  }
  ~SdlRumble() override {
    if (device) SDL_HapticClose(device);
    if (!initialised) return;
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    // The last SDL user out frees SDL's own state too, so nothing of it is left at exit.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  bool Rumble(float strength, int milliseconds) override {
    if (!device) return false;
    return SDL_HapticRumblePlay(device, strength, static_cast<Uint32>(milliseconds)) == 0;
  }

 private:
  bool initialised = false;
  SDL_Haptic* device = nullptr;
};

struct Pulse {
  float strength;
  int milliseconds;
};

// Short, light taps for interface feedback, longer and stronger ones for hits.
Pulse PulseOf(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return {0.25f, 12};
    case HapticPreset::Success: return {0.6f, 80};
    case HapticPreset::LightImpact: return {0.35f, 20};
    case HapticPreset::MediumImpact: return {0.6f, 35};
    case HapticPreset::HeavyImpact: return {1.0f, 55};
  }
  return {0.0f, 0};
}

constexpr Pulse kVibrate{1.0f, 400};

constexpr size_t kPresetCount = 5;
constexpr size_t kVibrateSlot = kPresetCount;  // the plain vibrate merges like a sixth preset

struct State {
  bool enabled = true;
  std::unique_ptr<Haptics::Backend> backend;
  // Which presets have been asked for in `frame` (bit per slot).
  int64_t frame = -1;
  uint32_t askedThisFrame = 0;
};

State& S() {
  static State s;
  return s;
}

void Request(size_t slot, const char* name, Pulse pulse) {
  State& s = S();
  // A burst of hits in one frame (a wall breaking apart) is felt as one pulse, not a buzz of many.
  const int64_t frame = Time::frameCount();
  if (frame != s.frame) {
    s.frame = frame;
    s.askedThisFrame = 0;
  }
  const uint32_t bit = 1u << slot;
  if (s.askedThisFrame & bit) return;
  s.askedThisFrame |= bit;
  bool played = false;
  if (s.enabled) {
    if (!s.backend) s.backend = std::make_unique<SdlRumble>();
    played = s.backend->Rumble(pulse.strength, pulse.milliseconds);
  }
  Trace::Write("haptic", {{"preset", name}, {"played", played}});
}

}  // namespace

const char* Haptics::PresetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return "selection";
    case HapticPreset::Success: return "success";
    case HapticPreset::LightImpact: return "light_impact";
    case HapticPreset::MediumImpact: return "medium_impact";
    case HapticPreset::HeavyImpact: return "heavy_impact";
  }
  return "unknown";
}

void Haptics::Play(HapticPreset preset) {
  Request(static_cast<size_t>(preset), PresetName(preset), PulseOf(preset));
}

void Haptics::Vibrate() { Request(kVibrateSlot, "vibrate", kVibrate); }

void Haptics::SetEnabled(bool enabled) { S().enabled = enabled; }

bool Haptics::IsEnabled() { return S().enabled; }

void Haptics::UseBackend(std::unique_ptr<Backend> backend) {
  S().backend = std::move(backend);
  S().frame = -1;
}

void Haptics::Shutdown() {
  S().backend.reset();
  S().frame = -1;
}

}  // namespace cw
