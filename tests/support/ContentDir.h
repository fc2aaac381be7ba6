// A scratch content folder for one test: the assets' root while it lives (errors collected quietly, as
// ContentScope does), removed afterwards. `Write("Levels/L", text)` puts text in Levels/L.json.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ContentScope.h"
#include "tests/support/ScratchDir.h"

namespace cw {

struct ContentDir {
  test::ScratchDir scratch;
  std::filesystem::path root = scratch.path;
  test::ContentScope scope{root.string()};

  void Write(const std::string& path, const std::string& text) {
    auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

}  // namespace cw
