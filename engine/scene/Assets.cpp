/*
 * Turns content paths into assets: a path becomes a JSON file under the root, the file's "kind"
 * picks the registered loader, and a successful result is cached by path. Kinds therefore have to
 * be registered before their files are loaded. Loaders may load further assets, and the stack of
 * paths in progress stops a cycle. This state is shared and unlocked, so calls must not overlap
 * between threads.
 */
#include "engine/scene/Assets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentJson.h"
#include "engine/core/NearestName.h"

namespace cw {

namespace fs = std::filesystem;

namespace {
std::string& RootDir() {
  static std::string root = "content";
  return root;
}
std::unordered_map<std::string, Assets::Loader>& Kinds() {
  static std::unordered_map<std::string, Assets::Loader> k;
  return k;
}
std::map<std::string, std::shared_ptr<Asset>>& Cache() {
  static std::map<std::string, std::shared_ptr<Asset>> c;
  return c;
}
// Paths being loaded right now: a template that includes itself is reported, not followed for ever.
std::vector<std::string>& Loading() {
  static std::vector<std::string> l;
  return l;
}

std::string FileOf(const std::string& path) { return RootDir() + "/" + path + ".json"; }

// Refuses a path that is empty, starts with a slash, holds a backslash or has ".." as a whole
// part: "A/../B" fails, "A..B" passes.
bool SafePath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
  for (const auto& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}
}  // namespace

void AssetContext::Error(const std::string& field, const std::string& message) const {
  ContentErrors::Report(file, field, message);
}

// Cached assets came from the old root, so the cache lets go of them; other holders keep theirs
// alive.
void Assets::SetRoot(const std::string& contentDir) {
  RootDir() = contentDir;
  Clear();
}

const std::string& Assets::Root() { return RootDir(); }

void Assets::RegisterKind(const std::string& kind, Loader loader) { Kinds()[kind] = std::move(loader); }

bool Assets::HasKind(const std::string& kind) { return Kinds().count(kind) > 0; }

bool Assets::ReadJson(const std::string& file, nlohmann::json& out, bool report) {
  return ContentJson::ReadFile(file, out, report);
}

std::string Assets::KindOf(const std::string& path) {
  if (!SafePath(path)) return "";
  nlohmann::json j;
  if (!ReadJson(FileOf(path), j, false)) return "";
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) return "";
  return j["kind"].get<std::string>();
}

// `kind` must not be null. Causes are tried in order: a bad path or no file, another kind, then a
// fault inside the file.
std::string Assets::WhyNotLoaded(const std::string& path, const char* kind) {
  const std::string quoted = ContentJson::Excerpt(nlohmann::json(path));
  if (!SafePath(path) || !fs::exists(FileOf(path))) return std::string("no ") + kind + " at " + quoted;
  const std::string held = KindOf(path);
  if (!held.empty() && held != kind) return quoted + " holds a " + held + ", not a " + kind;
  return quoted + " could not be loaded as a " + kind + "; its faults are reported against its own file";
}

// A missing file or a different kind gives null without a report, so the caller can explain it
// with WhyNotLoaded; faults in the file itself are reported here. Failures are not cached, so the
// next call tries again.
std::shared_ptr<Asset> Assets::LoadKind(const std::string& path, const char* kind) {
  auto& cache = Cache();
  auto it = cache.find(path);
  if (it != cache.end()) {
    // An asset does not record its kind, so the check below reads the file again even on a cache
    // hit.
    if (!kind) return it->second;
    // Cached under another kind counts as none for this one.
    return KindOf(path) == kind ? it->second : nullptr;
  }
  if (!SafePath(path)) return nullptr;
  std::string file = FileOf(path);
  if (!fs::exists(file)) return nullptr;
  nlohmann::json j;
  if (!ReadJson(file, j)) return nullptr;
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
    ContentErrors::Report(file, "kind", "missing: every asset names its kind");
    return nullptr;
  }
  std::string fileKind = j["kind"].get<std::string>();
  if (kind && fileKind != kind) return nullptr;
  auto loader = Kinds().find(fileKind);
  if (loader == Kinds().end()) {
    std::vector<std::string> kinds;
    for (const auto& k : Kinds()) kinds.push_back(k.first);
    std::sort(kinds.begin(), kinds.end());
    ContentErrors::Report(file, "kind", "unknown asset kind \"" + fileKind + "\"" + DidYouMean(fileKind, kinds));
    return nullptr;
  }
  auto& loading = Loading();
  // The path is cached only after its loader returns, so a cycle would recurse. If A includes B
  // and B includes A, the inner A is reported and B's loader gets null for it.
  if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
    ContentErrors::Report(file, "", "includes itself");
    return nullptr;
  }
  loading.push_back(path);
  AssetContext ctx{file, path};
  std::shared_ptr<Asset> asset;
  // A std::exception from the loader counts as a failed load, and the path still leaves the stack.
  try {
    asset = loader->second(j, ctx);
  } catch (const std::exception& e) {
    ContentErrors::Report(file, "", std::string("cannot be loaded: ") + e.what());
    asset = nullptr;
  }
  loading.pop_back();
  if (!asset) return nullptr;
  asset->assetPath = path;
  cache[path] = asset;
  return asset;
}

void Assets::ReleaseUnused() {
  // Dropping one asset may free the last hold on another; repeat until nothing changes.
  bool dropped = true;
  while (dropped) {
    dropped = false;
    auto& cache = Cache();
    for (auto it = cache.begin(); it != cache.end();) {
      // A count of one means the cache is the sole holder. If B holds A, the first pass keeps A
      // (count two) and drops B, the second drops A, and the third changes nothing.
      if (it->second.use_count() == 1) {
        it = cache.erase(it);
        dropped = true;
      } else {
        ++it;
      }
    }
  }
}

void Assets::Clear() { Cache().clear(); }

size_t Assets::LoadedCount() { return Cache().size(); }

bool Assets::IsLoaded(const std::string& path) { return Cache().count(path) > 0; }

std::vector<std::string> Assets::ListAll() {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path root(RootDir());
  if (!fs::is_directory(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    // Levels/Level01.json is listed as "Levels/Level01", the form LoadKind takes, with forward
    // slashes on every platform.
    fs::path rel = fs::relative(it->path(), root, ec);
    rel.replace_extension();
    out.push_back(rel.generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace cw
