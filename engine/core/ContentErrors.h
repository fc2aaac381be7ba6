// Reporting bad content: one clear message naming the file and the field, never a crash.
// Messages go to stderr once each and are kept for --check-content.
#pragma once

#include <string>
#include <vector>

namespace cw {

class ContentErrors {
 public:
  struct Entry {
    std::string file, field, message;
  };
  static void Report(const std::string& file, const std::string& field, const std::string& message);
  static const std::vector<Entry>& All();
  static size_t Count();
  static void Clear();
  static void SetQuiet(bool quiet);  // tests and --check-content collect without printing
};

}  // namespace cw
