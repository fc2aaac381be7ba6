/*
 * Reads JSON text into values, turning parse faults into false plus a message, and offers lookups
 * that fall back instead of throwing. ReadFile loads the bytes and hands them to Parse, which
 * measures the nesting with Depth before the library sees the text. Excerpt renders a value for
 * messages through a recursive helper.
 */
#include "engine/core/ContentJson.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/ContentErrors.h"

namespace cw {

namespace {

// Appends a bounded text of `v` to `out`; containers are followed only a few levels down, so a value
// nested ten thousand deep costs no more than a flat one.
void AppendExcerpt(const nlohmann::json& v, std::string& out, size_t budget, int depth) {
  // The budget is tested before appending, so the text can overshoot it; Excerpt makes the final
  // cut.
  if (out.size() >= budget) return;
  switch (v.type()) {
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object: {
      const bool isArray = v.is_array();
      out += isArray ? '[' : '{';
      // Containers at depths 0 to 2 are opened and a filled one at depth 3 shows only the mark:
      // [[[[1]]]] becomes [[[[…]]]].
      if (depth >= 3 && !v.empty()) {
        out += "…";
      } else {
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
          if (out.size() >= budget) break;
          if (!first) out += ", ";
          first = false;
          if (!isArray) out += nlohmann::json(it.key()).dump() + ": ";
          AppendExcerpt(it.value(), out, budget, depth + 1);
        }
      }
      out += isArray ? ']' : '}';
      break;
    }
    case nlohmann::json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      // Copies only the part that can be shown. The cut may split a UTF-8 character, which the
      // replace handler substitutes where the default one would throw.
      if (s.size() > budget) {
        out += nlohmann::json(s.substr(0, budget)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      } else {
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      }
      break;
    }
    default:
      out += v.dump();
  }
}

}  // namespace

// Brackets inside strings are skipped, and the escape flag keeps \" from ending a string.
// {"a":[1]} gives 2. Malformed text may drive the running depth below zero, which is harmless as
// only the peak is returned.
int ContentJson::Depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool ContentJson::Parse(std::string_view text, nlohmann::json& out, std::string& error) {
  out = nullptr;
  // Checked before parsing: the parser itself copes with any depth, but nothing that walks the value
  // afterwards should have to.
  if (Depth(text) > kMaxDepth) {
    error = "nested deeper than " + std::to_string(kMaxDepth) + " levels of lists and objects";
    return false;
  }
  // The range handler must come first, because its type derives from the general exception caught
  // after it. Both reset out to null, so no partial value escapes.
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::out_of_range& e) {
    out = nullptr;
    error = std::string("a number is outside the range of numbers: ") + e.what();
    return false;
  } catch (const nlohmann::json::exception& e) {
    out = nullptr;
    error = std::string("malformed JSON: ") + e.what();
    return false;
  }
  return true;
}

bool ContentJson::ReadFile(const std::string& file, nlohmann::json& out, bool report) {
  out = nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file did open, so a failed read is reported, unlike a missing file.
  if (in.bad()) {
    if (report) ContentErrors::Report(file, "", "cannot be read");
    return false;
  }
  std::string error;
  if (!Parse(text, out, error)) {
    if (report) ContentErrors::Report(file, "", error);
    return false;
  }
  return true;
}

std::string ContentJson::Excerpt(const nlohmann::json& value, size_t maxChars) {
  std::string out;
  AppendExcerpt(value, out, maxChars, 0);
  // Lengths are in bytes. With a limit of 60 and a two-byte character at bytes 59 and 60, the cut
  // moves back to 59, dropping that character whole. The mark is added on top of the limit.
  if (out.size() > maxChars) {
    // Cut on a character boundary of UTF-8 so the message stays valid text.
    size_t cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "…";
  }
  return out;
}

// The pointer refers into object and is valid only while that value lives unchanged.
const nlohmann::json* ContentJson::Find(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Returns a view of the stored string or of the fallback, so whichever it is must outlive the
// result.
std::string_view ContentJson::String(const nlohmann::json& object, std::string_view key, std::string_view fallback) {
  const auto* v = Find(object, key);
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : fallback;
}

bool ContentJson::Bool(const nlohmann::json& object, std::string_view key, bool fallback) {
  const auto* v = Find(object, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

double ContentJson::Number(const nlohmann::json& object, std::string_view key, double fallback) {
  const auto* v = Find(object, key);
  if (!v || !v->is_number()) return fallback;
  const double d = v->get<double>();
  return std::isfinite(d) ? d : fallback;
}

// Writes out only on success: 3 and 3.0 both give 3, while 2.5 gives false.
bool ContentJson::Integer(const nlohmann::json& value, long long& out) {
  // Tested first because the library also counts unsigned numbers as integers, and reading one
  // above the signed maximum as long long would change its value.
  if (value.is_number_unsigned()) {
    const auto u = value.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    out = static_cast<long long>(u);
    return true;
  }
  if (value.is_number_integer()) {
    out = value.get<long long>();
    return true;
  }
  if (!value.is_number_float()) return false;
  const double d = value.get<double>();
  // 2^63 is exactly representable; everything below it converts without overflow.
  if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  out = static_cast<long long>(d);
  return true;
}

bool ContentJson::Float(const nlohmann::json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  // The range is checked while still a double, since narrowing a value beyond float range is
  // undefined; 1e39 is refused. Digits beyond float precision are rounded away without failing.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace cw
