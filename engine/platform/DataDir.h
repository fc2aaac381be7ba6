// Where the game keeps its files (save.db, analytics.jsonl): --data-dir when given, otherwise
// $XDG_DATA_HOME/clearway, or ~/.local/share/clearway when that is unset or not absolute.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cw {

class DataDir {
 public:
  // The directory, created if missing. When it cannot be created the problem is reported in the log
  // and the path is still returned: the save store and analytics then run without writing.
  static std::filesystem::path Resolve(const std::optional<std::string>& overridePath = std::nullopt);
  // The default location, not created.
  static std::filesystem::path Default();
};

}  // namespace cw
