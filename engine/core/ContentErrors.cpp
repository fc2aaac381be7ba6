/*
 * Collects content faults in one process-wide list, logs each distinct one and keeps the
 * registered checks. Report and Warn both pass through Add, which counts repeats per file but
 * stores them once. The state has no lock, so callers must not report from several threads at
 * once.
 */
#include "engine/core/ContentErrors.h"

#include <unordered_map>

#include "engine/core/Log.h"

namespace cw {

namespace {
std::vector<ContentErrors::Entry> entries;
std::unordered_map<std::string, size_t> reportsByFile;  // repeats included
bool quiet = false;

// A function-local static is built on first use, so registration during static initialisation
// works whatever the order of source files.
std::vector<std::pair<std::string, std::function<void()>>>& Checks() {
  static std::vector<std::pair<std::string, std::function<void()>>> checks;  // filled by static registrars
  return checks;
}
}  // namespace

namespace {
void Add(const std::string& file, const std::string& field, const std::string& message, bool warning) {
  // Counted before the duplicate test, so ReportsAgainst rises even for a repeated message.
  ++reportsByFile[file];
  for (const auto& e : entries) {
    // Severity is not compared: the first report of a message decides whether it is a warning or
    // an error.
    if (e.file == file && e.field == field && e.message == message) return;
  }
  entries.push_back({file, field, message, warning});
  // Quiet stops the logging only; the entry is stored either way.
  if (!quiet) {
    Log::Write(LogEntry{warning ? LogLevel::Warning : LogLevel::Error, "content", file, field, message});
  }
}
}  // namespace

void ContentErrors::Report(const std::string& file, const std::string& field, const std::string& message) {
  Add(file, field, message, false);
}

void ContentErrors::Warn(const std::string& file, const std::string& field, const std::string& message) {
  Add(file, field, message, true);
}

const std::vector<ContentErrors::Entry>& ContentErrors::All() { return entries; }
size_t ContentErrors::Count() { return entries.size(); }
size_t ContentErrors::ErrorCount() {
  size_t n = 0;
  for (const auto& e : entries) n += e.warning ? 0 : 1;
  return n;
}
size_t ContentErrors::ReportsAgainst(const std::string& file) {
  auto it = reportsByFile.find(file);
  return it == reportsByFile.end() ? 0 : it->second;
}
// Counts restart too, so a ReportsAgainst value taken earlier cannot be compared with a later one.
// Checks and the quiet setting stay.
void ContentErrors::Clear() {
  entries.clear();
  reportsByFile.clear();
}
void ContentErrors::SetQuiet(bool q) { quiet = q; }

void ContentErrors::AddCheck(const std::string& name, std::function<void()> check) {
  for (const auto& c : Checks()) {
    if (c.first == name) return;  // registering a module twice adds nothing
  }
  Checks().emplace_back(name, std::move(check));
}

// Runs in registration order; a check must not add another, as that could invalidate this loop.
void ContentErrors::RunChecks() {
  for (auto& [name, check] : Checks()) check();
}

std::vector<std::string> ContentErrors::CheckNames() {
  std::vector<std::string> names;
  for (auto& c : Checks()) names.push_back(c.first);
  return names;
}

}  // namespace cw
