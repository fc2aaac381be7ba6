// How numbers become text on the screens. Two styles are used:
// - invariant: plain decimal digits, '.' as separator, no grouping (level strip, coins, unlock percentage);
// - device: the decimal separator of the player's locale (multipliers, countdown seconds, counted scores).
// Integers are never grouped in either style. Floats turned into integers round halfway cases to even.
#pragma once

#include <cstdint>
#include <locale>
#include <string>

class NumberFormat {
 public:
  // Integer in plain decimal ("-12", "358").
  static std::string Integer(int64_t value);
  // Float with no decimal digits, rounded half to even, invariant ("50" for 50.0, "38" for 37.5).
  static std::string InvariantNoDecimals(float value);
  // Fixed point with exactly one decimal digit and the device's separator ("2.5", "10.0", "2,5").
  static std::string DeviceFixed1(float value);
  // Shortest text that reads back as the same float, with the device's separator ("3", "2.5", "0,5").
  static std::string DeviceShortest(float value);

  // The device's decimal separator: from the user's locale, or '.' when that locale is unusable.
  static char DeviceDecimalPoint();
  // Replaces the locale the device style follows (tests, or a settings screen); Reset goes back to
  // the user's locale.
  static void SetDeviceLocale(const std::locale& locale);
  static void ResetDeviceLocale();
};
