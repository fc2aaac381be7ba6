/*
 * Formats numbers as text, with the device style writing '.' first and then swapping in the
 * player's separator. Non-finite floats leave early as fixed words that no separator touches. The
 * separator is cached in one shared optional: the first use fills it from the user's locale,
 * SetDeviceLocale overwrites it, and ResetDeviceLocale empties it so that the next use reads the
 * locale again.
 */
#include "ui/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>


namespace {

// The locale is read once; an environment naming a locale the system lacks makes std::locale("")
// throw, and the game then falls back to the classic one rather than failing.
std::optional<char>& CachedPoint() {
  static std::optional<char> point;
  return point;
}

char PointOf(const std::locale& locale) {
  // A locale without the facet, or one whose separator is the null character, counts as using '.'.
  if (!std::has_facet<std::numpunct<char>>(locale)) return '.';
  char c = std::use_facet<std::numpunct<char>>(locale).decimal_point();
  return c == '\0' ? '.' : c;
}

char UserLocalePoint() {
  try {
    return PointOf(std::locale(""));
  } catch (const std::exception&) {
    return PointOf(std::locale::classic());
  }
}

std::string WithPoint(std::string text) {
  const char point = NumberFormat::DeviceDecimalPoint();
  if (point != '.') {
    for (char& c : text) {
      if (c == '.') c = point;
    }
  }
  return text;
}

std::string NonFinite(float value) {
  if (std::isnan(value)) return "NaN";
  return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace

std::string NumberFormat::Integer(int64_t value) { return std::to_string(value); }

std::string NumberFormat::InvariantNoDecimals(float value) {
  if (!std::isfinite(value)) return NonFinite(value);
  const double rounded = std::nearbyint(static_cast<double>(value));  // default mode: half to even
  // The cast is defined only for values that fit int64_t, whose limit is about 9.22e18; larger
  // values are printed from the double instead.
  if (std::fabs(rounded) < 9.0e18) return Integer(static_cast<int64_t>(rounded));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", rounded);
  return buf;
}

std::string NumberFormat::DeviceFixed1(float value) {
  if (!std::isfinite(value)) return NonFinite(value);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
  return WithPoint(buf);
}

std::string NumberFormat::DeviceShortest(float value) {
  if (!std::isfinite(value)) return NonFinite(value);
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return WithPoint(std::to_string(value));
  // to_chars writes no terminating zero, so the text must be bounded by `end`.
  return WithPoint(std::string(buf, end));
}

char NumberFormat::DeviceDecimalPoint() {
  auto& point = CachedPoint();
  if (!point) point = UserLocalePoint();
  return *point;
}

void NumberFormat::SetDeviceLocale(const std::locale& locale) { CachedPoint() = PointOf(locale); }

void NumberFormat::ResetDeviceLocale() { CachedPoint().reset(); }
