// A fresh directory for one test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace cw::test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "clearway-test-XXXXXX").string();
    // mkdtemp fills in the X's inside tmpl's own buffer and returns that buffer; on failure path
    // stays empty.
    if (char* made = mkdtemp(tmpl.data())) path = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    // Skipped when no directory was made. A failed removal goes into ec instead of throwing.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::filesystem::path path;
};

}  // namespace cw::test
