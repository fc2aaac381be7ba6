// The one reader of content JSON. Every content file is read and parsed here, and every fault the
// JSON library can raise (malformed text, a number outside double range such as 1e400, nesting deeper
// than kMaxDepth) becomes a content error naming the file, never an exception.
//
// The lookups below read a field of a parsed value without throwing and without copying: a missing
// field or one of another type gives the fallback (or nullptr), so a checker can never abort where the
// game copes. Excerpt() is what a message may show of a value: a short, bounded text of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace cw {

class ContentJson {
 public:
  // Arrays and objects may nest this deep in any content file (the deepest shipped file uses 20).
  static constexpr int kMaxDepth = 64;
  // At most this many characters of a value appear in a message.
  static constexpr size_t kExcerptChars = 60;

  // Reads and parses a content file. A missing file gives false quietly; any other fault is reported
  // against the file (when `report`) and gives false, leaving `out` null.
  static bool ReadFile(const std::string& file, nlohmann::json& out, bool report = true);
  // Parses text; on a fault gives false and says why in `error` (without the file).
  static bool Parse(std::string_view text, nlohmann::json& out, std::string& error);
  // The deepest nesting of arrays and objects in JSON text, counted without parsing.
  static int Depth(std::string_view text);

  // A short text of the value for a message: at most `maxChars` characters, "…" where it was cut.
  static std::string Excerpt(const nlohmann::json& value, size_t maxChars = kExcerptChars);

  // The member `key` of an object, or nullptr when `object` is no object or has no such member.
  static const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);
  // The member as a string / bool / finite number, or the fallback when missing or of another type.
  static std::string_view String(const nlohmann::json& object, std::string_view key, std::string_view fallback = "");
  static bool Bool(const nlohmann::json& object, std::string_view key, bool fallback);
  static double Number(const nlohmann::json& object, std::string_view key, double fallback);
  // A whole number (integer JSON or a float with no fraction) that fits in long long.
  static bool Integer(const nlohmann::json& value, long long& out);
  // A finite number that fits in a float (a double outside float range is no float).
  static bool Float(const nlohmann::json& value, float& out);

};

}  // namespace cw
