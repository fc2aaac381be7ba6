// Reporting bad content: one clear message naming the file and the field, never a crash.
// Each message goes to the log once (level error, channel "content") and is kept for --check-content.
// An error is a fault the game cannot live with: the definition or object it is found in counts as
// missing. A warning is one it can: the game goes on with a stated default or skips the one thing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cw {

class ContentErrors {
 public:
  struct Entry {
    std::string file, field, message;
    bool warning = false;
  };
  static void Report(const std::string& file, const std::string& field, const std::string& message);
  static void Warn(const std::string& file, const std::string& field, const std::string& message);
  static const std::vector<Entry>& All();
  static size_t Count();       // errors and warnings
  static size_t ErrorCount();  // errors alone
  // How many times a fault was reported against this file, repeats included: a loader that wants to
  // know whether its own file was faulted compares this before and after, so faults of the files it
  // loads along the way (a template's included templates) are not taken for its own.
  static size_t ReportsAgainst(const std::string& file);
  static void Clear();
  static void SetQuiet(bool quiet);  // tests and --check-content collect without printing

  // Checks that look across assets (a level naming a kind its builder has no template for, say).
  // Subsystems register them at start-up; --check-content runs them all after loading every asset.
  static void AddCheck(const std::string& name, std::function<void()> check);
  static void RunChecks();
  static std::vector<std::string> CheckNames();
};

// Registers a whole-content check from a source file: CW_CONTENT_CHECK(LevelsNameTheirItems, fn).
struct ContentCheckRegistrar {
  ContentCheckRegistrar(const char* name, std::function<void()> check) { ContentErrors::AddCheck(name, std::move(check)); }
};
// Defines cwRegisterCheck_Name(), called by the module's registration function.
#define CW_CONTENT_CHECK(Name, Fn) \
  void cwRegisterCheck_##Name() { ::cw::ContentCheckRegistrar registrar(#Name, Fn); }

}  // namespace cw
