// The trace: JSON lines ({"frame", "t", "event", ...fields}) written when --trace FILE is given.
// Any subsystem may write to it; with no file open, Write costs one branch.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cw {

class Trace {
 public:
  static bool Open(const std::string& path);  // false (with a message) when the file cannot be written
  static void Close();
  static bool Enabled();
  static void Write(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace cw
