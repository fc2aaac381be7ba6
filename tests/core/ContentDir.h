// A scratch content folder for one test: the assets' root while it lives, errors collected quietly.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Assets.h"

namespace cw {

struct ContentDir {
  std::filesystem::path root;
  explicit ContentDir(const std::string& name) {
    root = std::filesystem::temp_directory_path() / ("cw_content_" + name);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    Assets::Clear();
    Assets::SetRoot(root.string());
    ContentErrors::Clear();
    ContentErrors::SetQuiet(true);
  }
  ~ContentDir() {
    Assets::Clear();
    ContentErrors::SetQuiet(false);
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& path, const std::string& text) {
    auto file = root / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

}  // namespace cw
