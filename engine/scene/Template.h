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

#include <memory>
#include <string>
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
  static std::shared_ptr<Template> LoadAsset(const nlohmann::json& j, AssetContext& ctx);
  // Builds a template from a node in code (tests, tools).
  static std::shared_ptr<Template> FromNode(const nlohmann::json& node, const std::string& file = "<code>");

  // A copy at a world position and rotation (the root keeps its stored scale), under a parent or at the root.
  SceneObject* Instantiate(Vec3 position, Quat rotation, SceneObject* parent = nullptr) const;
  // A copy at the pose stored in the template, taken as a world pose.
  SceneObject* Instantiate(SceneObject* parent = nullptr) const;
  const SceneObject* Root() const { return root; }
  // Levels of objects in the tree, the root counting as one.
  int Depth() const { return depth; }

 private:
  std::unique_ptr<Scene> prototypes;
  SceneObject* root = nullptr;
  int depth = 1;
};

// The start-up scene (asset kind "scene"): {"kind": "scene", "objects": [NODE...]}.
class SceneAsset : public Asset {
  CW_ASSET(SceneAsset, "scene")

 public:
  SceneAsset();
  ~SceneAsset() override;
  static std::shared_ptr<SceneAsset> LoadAsset(const nlohmann::json& j, AssetContext& ctx);
  // Copies every object into the live scene as root objects; returns them in order.
  std::vector<SceneObject*> Instantiate() const;

 private:
  std::unique_ptr<Scene> prototypes;
  std::vector<SceneObject*> roots;
};

// Copies a tree (with remapped references) into another scene; callbacks of a live scene run once the
// whole copy exists. The copy's root gets `parent`; its local pose is the source's.
SceneObject* CloneTree(const SceneObject* source, Scene& scene, SceneObject* parent);

// The scene tree as JSON for --dump-scene.
nlohmann::json DumpObject(const SceneObject* object);
nlohmann::json DumpScene(const Scene& scene);

}  // namespace cw
