#include "engine/core/ContentErrors.h"

#include <iostream>

namespace cw {

namespace {
std::vector<ContentErrors::Entry> entries;
bool quiet = false;
}  // namespace

void ContentErrors::Report(const std::string& file, const std::string& field, const std::string& message) {
  for (const auto& e : entries) {
    if (e.file == file && e.field == field && e.message == message) return;
  }
  entries.push_back({file, field, message});
  if (!quiet) {
    std::cerr << "content error: " << file << (field.empty() ? "" : ": ") << field << ": " << message << "\n";
  }
}

const std::vector<ContentErrors::Entry>& ContentErrors::All() { return entries; }
size_t ContentErrors::Count() { return entries.size(); }
void ContentErrors::Clear() { entries.clear(); }
void ContentErrors::SetQuiet(bool q) { quiet = q; }

}  // namespace cw
