// A stored tree of scene objects with components and their field values (asset kind "template"),
// copied into the scene on demand. References inside the tree point to the copy's own objects.
//
// Content form:
//   {"kind": "template", "root": NODE}
//   NODE = {"name", "id", "tag", "layer", "active", "static", "position", "rotation" (Euler degrees),
//           "scale", "components": [{"type": "Name", "fields": {...}}], "children": [NODE...]}
//        | {"template": "Path/Of/Other", ...the same keys to override or add...}
// Nesting is bounded: a file nests at most ContentJson::kMaxDepth lists and objects, and a tree holds
// at most 48 levels of objects, those of included templates counted; deeper parts are reported and
// left out. An object lists at most 32 components and a node at most 1000 children; the rest are
// reported and left out. A second object with the same "id", or a second scene root with the same name, is
// reported and left out, so references stay unambiguous and the rest still loads.
// A reference field names an object of the same tree as "@id" (its "id", or else its unique name),
// optionally followed by a path of child names: "@Hand/Palm".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class Scene;
class SceneObject;

class Template : public Asset {
  CW_ASSET(Template, "template")

 public:
  Template();
  ~Template() override;
  // What a template file says: {"kind": "template", "root": NODE}, the node read by the tree loader.
  struct Source {
    const nlohmann::json* root = nullptr;
    static void Reflect(TypeBuilder<Source>& t);
  };
  static std::shared_ptr<Template> Build(const Source& source, bool usable, LoadContext& ctx);
  // Builds a template from a node in code (tests, tools).
  static std::shared_ptr<Template> FromNode(const nlohmann::json& node, const std::string& file = "<code>");

  // A copy at a world position and rotation (the root keeps its stored scale), under a parent or at the root.
  SceneObject* Instantiate(Vec3 position, Quat rotation, SceneObject* parent = nullptr) const;
  // A copy at the pose stored in the template, taken as a world pose.
  SceneObject* Instantiate(SceneObject* parent = nullptr) const;
  const SceneObject* Root() const { return root; }
  // Levels of objects in the tree, the root counting as one.
  int Depth() const { return depth; }

  // A check that content must pass where it is loaded, for an object holding a component of a given
  // type: a template's root, or a top-level object of a scene (the game registers them: the screen
  // switcher's screens, say). It reports each fault against `file` and returns false when the object
  // cannot be used: the template then counts as missing (whatever includes it goes on without it) and
  // a scene leaves the object out. A fault it can leave out by itself (a field it empties) is reported
  // and returns true. --check-content loads every asset and so runs them all.
  using LoadCheck = std::function<bool(SceneObject& object, const std::string& file)>;
  template <class T>
  static void AddLoadCheck(const std::string& name, LoadCheck check) {
    AddLoadCheck(name, std::type_index(typeid(T)), std::move(check));
  }
  static void AddLoadCheck(const std::string& name, std::type_index component, LoadCheck check);
  // Runs the load checks of the components on `object`; false when one of them says it cannot be used.
  static bool PassesLoadChecks(SceneObject& object, const std::string& file);

 private:
  std::unique_ptr<Scene> prototypes;
  SceneObject* root = nullptr;
  int depth = 1;
};

// The start-up scene (asset kind "scene"): {"kind": "scene", "objects": [NODE...]}, or a scene that is
// another with some component fields replaced:
//   {"kind": "scene", "base": "Scenes/Main", "overrides": [{"object": "GameController",
//     "component": "GameManager", "fields": {"overrideLevel": true}}]}
// `object` is a top-level object's id (or, without one, its name).
class SceneAsset : public Asset {
  CW_ASSET(SceneAsset, "scene")

 public:
  SceneAsset();
  ~SceneAsset() override;
  struct Source {
    struct Override {
      std::string object, component;
      const nlohmann::json* fields = nullptr;
      static void Reflect(TypeBuilder<Override>& t);
      static bool Loaded(Override& o, LoadContext& ctx);
    };
    const nlohmann::json* objects = nullptr;
    std::string base;
    std::vector<Override> overrides;
    static void Reflect(TypeBuilder<Source>& t);
  };
  static std::shared_ptr<SceneAsset> Build(const Source& source, bool usable, LoadContext& ctx);
  // Copies every object into the live scene as root objects; returns them in order.
  std::vector<SceneObject*> Instantiate() const;

 private:
  std::unique_ptr<Scene> prototypes;
  std::vector<SceneObject*> roots;
};

// Registers a load check from a source file: CW_LOAD_CHECK(ScreensHaveTheirPlaces, UIManager, fn)
// defines cwRegisterLoadCheck_Name(), called by the module's registration function.
#define CW_LOAD_CHECK(Name, Type, Fn) \
  void cwRegisterLoadCheck_##Name() { ::cw::Template::AddLoadCheck<Type>(#Name, Fn); }

// Copies a tree (with remapped references) into another scene; callbacks of a live scene run once the
// whole copy exists. The copy's root gets `parent`; its local pose is the source's.
SceneObject* CloneTree(const SceneObject* source, Scene& scene, SceneObject* parent);

// The scene tree as JSON for --dump-scene.
nlohmann::json DumpObject(const SceneObject* object);
nlohmann::json DumpScene(const Scene& scene);

}  // namespace cw
