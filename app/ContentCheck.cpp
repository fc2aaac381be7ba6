#include "app/ContentCheck.h"

#include <filesystem>

#include "engine/core/ContentErrors.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"

namespace cw {

size_t CheckContent(const std::string& contentDir, std::ostream& out) {
  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir, ec)) {
    out << "content: \"" << contentDir << "\" is not a folder\n";
    return 1;
  }
  World world;  // some loaders build prototype objects, which need a world
  ContentErrors::Clear();
  ContentErrors::SetQuiet(true);
  Assets::Clear();
  Assets::SetRoot(contentDir);
  auto paths = Assets::ListAll();
  if (paths.empty()) {
    // Most likely the wrong folder was named: passing it would say nothing about the real content.
    out << "content: \"" << contentDir << "\" holds no content files (*.json)\n";
    ContentErrors::SetQuiet(false);
    return 1;
  }
  // Loading by path alone reports malformed JSON, a missing or unknown kind and every bad field.
  for (const auto& path : paths) Assets::LoadKind(path, nullptr);
  ContentErrors::RunChecks();
  const auto& all = ContentErrors::All();
  for (const auto& e : all) {
    out << (e.warning ? "warning: " : "error: ") << e.file << (e.field.empty() ? "" : ": " + e.field) << ": "
        << e.message << "\n";
  }
  if (all.empty()) {
    out << "content: " << paths.size() << " files, no problems\n";
  } else {
    const size_t errors = ContentErrors::ErrorCount(), warnings = all.size() - errors;
    out << "content: " << errors << (errors == 1 ? " error, " : " errors, ") << warnings
        << (warnings == 1 ? " warning" : " warnings") << " in " << paths.size() << " files\n";
  }
  size_t n = all.size();
  Assets::Clear();
  ContentErrors::SetQuiet(false);
  return n;
}

}  // namespace cw
