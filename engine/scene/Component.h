// The base of every behaviour attached to a scene object. The frame loop calls the virtual callbacks:
// OnCreate (when the component first becomes active), OnEnable/OnDisable, OnStart (before its first
// frame), OnUpdate (every frame), OnLateUpdate (after every frame), OnPhysicsStep (every physics step),
// OnDestroy, the contact callbacks, and OnHierarchyChanged after its object (or an ancestor) is re-parented.
// An inactive object runs nothing. The per-frame ones (OnUpdate, OnLateUpdate, OnPhysicsStep) are called
// only on types that declare their own version (TypeInfo::frameCallbacks).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace cw {

class SceneObject;
class Collider;
struct Collision;
struct TypeInfo;
class Sequence;

struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject* Owner() const { return owner; }
  Transform& transform() const;
  const TypeInfo* Type() const { return type; }

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;
  bool IsDestroying() const { return destroying; }

  // Deferred: removed at the end of the frame.
  static void Destroy(Component* component);

  // Timed sequences owned by this component; they end with it (and when its object is deactivated).
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();
  // Runs the method registered under `method` once, `seconds` of game time from now.
  void Invoke(const std::string& method, float seconds);
  // Calls a registered method by name now; false when this type has none of that name.
  bool CallMethod(const std::string& method);

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionBegin(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnHierarchyChanged() {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class World;
  friend class Transform;
  SceneObject* owner = nullptr;
  const TypeInfo* type = nullptr;
  bool enabled = true;
  bool created = false;  // OnCreate has run
  bool started = false;  // OnStart has run
  bool live = false;     // OnEnable has run without a matching OnDisable
  bool destroying = false;
  bool pendingStart = false;
  uint32_t runningSequences = 0;
  size_t sceneSlot = static_cast<size_t>(-1);  // index in the live scene's component list
  size_t startSlot = static_cast<size_t>(-1);  // index in the scene's queue of pending starts
};

}  // namespace cw
