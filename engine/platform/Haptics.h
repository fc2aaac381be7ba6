// The haptics service: five presets and the device's plain vibrate, behind an enabled switch (when
// switched off nothing plays). Plays through SDL's haptic rumble when a device exists, otherwise
// nothing. Requests of one preset within one frame are merged into one pulse (and one trace line);
// every pulse asked for is written to the trace as `haptic` with the preset and whether it played.
#pragma once

#include <memory>

namespace cw {

enum class HapticPreset { Selection, Success, LightImpact, MediumImpact, HeavyImpact };

class Haptics {
 public:
  // Where a pulse is sent. The default backend is SDL's rumble on the first haptic device.
  class Backend {
   public:
    virtual ~Backend() = default;
    // One pulse of `strength` (0..1) for `milliseconds`; true when something played.
    virtual bool Rumble(float strength, int milliseconds) = 0;
  };

  static void Play(HapticPreset preset);
  // One plain vibration of the device, as its default vibrate call; follows the enabled switch too.
  static void Vibrate();
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  // Replaces the backend (nullptr: back to SDL, opened again on the next request). Both this and
  // Shutdown forget which presets played this frame.
  static void UseBackend(std::unique_ptr<Backend> backend);
  // Closes the backend; the next request opens SDL's again.
  static void Shutdown();

  static const char* PresetName(HapticPreset preset);
};

}  // namespace cw
