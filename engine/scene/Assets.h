// Content assets loaded by path without extension ("Levels/Level01" is <content>/Levels/Level01.json).
// Every JSON asset names its "kind"; loading a path that is missing or holds another kind gives none.
// Loaded assets are cached until ReleaseUnused() finds nothing else holding them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

namespace cw {

template <class C>
class TypeBuilder;
struct LoadContext;

class Asset {
 public:
  virtual ~Asset() = default;
  std::string assetPath;  // the path it was loaded from
};

// What an asset loader is given besides the JSON: its file and path, for messages.
struct AssetContext {
  std::string file;  // e.g. content/Levels/Level01.json
  std::string path;  // e.g. Levels/Level01
  void Error(const std::string& field, const std::string& message) const;
};

class Assets {
 public:
  using Loader = std::function<std::shared_ptr<Asset>(const nlohmann::json&, AssetContext&)>;

  static void SetRoot(const std::string& contentDir);
  static const std::string& Root();
  static void RegisterKind(const std::string& kind, Loader loader);
  static bool HasKind(const std::string& kind);

  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return std::dynamic_pointer_cast<T>(LoadKind(path, T::kAssetKind));
  }
  // Loads whatever kind the file holds (nullptr kind) or only the given kind.
  static std::shared_ptr<Asset> LoadKind(const std::string& path, const char* kind);
  // The kind named in the file, or "" when it is missing or unreadable.
  static std::string KindOf(const std::string& path);
  // Why Load of `path` as `kind` gave nothing, for the message of the file that names it: no such
  // file, a file of another kind, or a file that is there but faulty (its own faults name it).
  static std::string WhyNotLoaded(const std::string& path, const char* kind);
  static void ReleaseUnused();
  static void Clear();
  static size_t LoadedCount();
  // True while the asset at `path` is held in the cache.
  static bool IsLoaded(const std::string& path);
  // Every asset path under the content root, sorted.
  static std::vector<std::string> ListAll();
  // Reads and parses a content JSON file through ContentJson: any fault is reported and gives false.
  static bool ReadJson(const std::string& file, nlohmann::json& out, bool report = true);
};

// Loads an asset of a kind that declares its file's fields (Reflect.h): a kind declares either its own
// fields (static void Reflect(cw::TypeBuilder<Kind>&), with an optional Loaded check), or a record
// `Source` describing how to make it and static std::shared_ptr<Kind> Build(const Source&, bool usable,
// cw::LoadContext&). Unknown fields are warned of, wrong and missing ones reported, with their path.
template <class T>
std::shared_ptr<Asset> LoadDeclaredAsset(const nlohmann::json& j, AssetContext& ctx);

template <class T>
struct AssetRegistrar {
  AssetRegistrar() {
    Assets::RegisterKind(T::kAssetKind, [](const nlohmann::json& j, AssetContext& ctx) -> std::shared_ptr<Asset> {
      // A kind with rules of its own besides its declared fields (a level's rules against its track)
      // loads through its LoadAsset, which reads the declared fields first.
      if constexpr (requires { T::LoadAsset(j, ctx); }) return T::LoadAsset(j, ctx);
      else return LoadDeclaredAsset<T>(j, ctx);
    });
  }
};

}  // namespace cw

// Inside the asset class body.
#define CW_ASSET(Type, kind) \
 public:                     \
  static constexpr const char* kAssetKind = kind;

// In the asset's .cpp: defines cwRegisterAsset_Type(), called by the module's registration function.
#define CW_REGISTER_ASSET(Type) \
  void cwRegisterAsset_##Type() { ::cw::AssetRegistrar<Type> registrar; }
