// A node of the scene tree: name, tag, layer, active and static flags, a transform and components.
// Objects are created in the current world's scene (or in a template's private scene) and destroyed at
// the end of the frame, children with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace cw {

class Scene;
struct TypeInfo;

// dynamic_cast<T*>(c), with the answer kept per concrete class: whether a component of a class is a T
// never changes, and most lookups (a wall's pieces walked for their bodies) ask about classes that are
// not, which cost a walk of the class chain with name compares every time.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    struct Slot {
      const std::type_info* type = nullptr;
      bool is = false;
    };
    static Slot slots[64];
    const std::type_info* type = &typeid(*c);
    Slot& slot = slots[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
    if (slot.type == type) return slot.is ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    slot.type = type;
    slot.is = t != nullptr;
    return t;
  }
}

class SceneObject final : public Object {
 public:
  // Creates an active object at the parent's origin (or the world origin), in the parent's scene or the
  // current world's scene.
  static SceneObject* Create(const std::string& name = "Object", SceneObject* parent = nullptr);
  static SceneObject* CreateIn(Scene& scene, const std::string& name, SceneObject* parent = nullptr);
  // Deferred to the end of the frame; the whole subtree goes.
  static void Destroy(SceneObject* object);
  // Destroy for a tree so large (a whole level) that freeing it would cost a frame too much. At the end
  // of the frame it leaves the scene as Destroy has it leave (every OnDisable and OnDestroy run, safe
  // references empty, out of the tree, inactive), but its memory is given back over the frames after,
  // Scene::kFreedPerFrame objects a frame (Scene::RetiredCount says how many are left).
  static void DestroyOverFrames(SceneObject* object);
  ~SceneObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool isStatic = false;
  Transform transform{this};

  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const { return activeInHierarchy; }
  void SetActive(bool active);
  bool IsDestroying() const { return destroying; }
  Scene& OwnerScene() const { return *scene; }

  SceneObject* Parent() const { return parent; }
  const std::vector<SceneObject*>& Children() const { return children; }
  SceneObject* FindChild(const std::string& childName) const;  // direct child by name
  // Finds a descendant by a path of names separated by '/'.
  SceneObject* FindPath(const std::string& path) const;

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponentOfType(TypeOf<T>()));
  }
  Component* AddComponentOfType(const TypeInfo& type);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components) {
      if (c->IsDestroying()) continue;
      if (auto* t = ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components) {
      if (c->IsDestroying()) continue;
      if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    return out;
  }
  // This object, then its ancestors; the first match.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // This object, then its descendants depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (SceneObject* c : children) {
      if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // The same into `out` (emptied first), for a caller that asks every frame and keeps its vector.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    CollectInChildren<T>(out, includeInactive);
  }

  template <class T>
  static const TypeInfo& TypeOf();

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  SceneObject(Scene* scene, const std::string& name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return;
    for (const auto& c : components) {
      if (c->IsDestroying()) continue;
      if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    for (SceneObject* c : children) c->CollectInChildren<T>(out, includeInactive);
  }

  // Recomputes activeInHierarchy for this subtree and runs enable/disable callbacks that follow.
  void RefreshActive();
  void MarkDestroying();

  Scene* scene;
  SceneObject* parent = nullptr;
  std::vector<SceneObject*> children;
  std::vector<std::unique_ptr<Component>> components;
  bool activeSelf = true;
  bool activeInHierarchy = true;
  bool destroying = false;
  bool freeOverFrames = false;  // destroyed by DestroyOverFrames: retired at the end of the frame, freed later
  size_t sceneIndex = 0;  // position in the scene's object list
};

}  // namespace cw

#include "engine/scene/Reflect.h"

namespace cw {
template <class T>
const TypeInfo& SceneObject::TypeOf() {
  return TypeRegistry::Get<T>();
}
}  // namespace cw
