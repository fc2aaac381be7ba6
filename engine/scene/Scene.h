// A set of scene objects. The world's live scene runs callbacks; a template keeps its prototype tree in
// a scene of its own that never runs anything.
#pragma once

#include <bit>
#include <functional>
#include <memory>
#include <cstdint>
#include <vector>

namespace cw {

class SceneObject;
class Component;
class SequenceScheduler;

class Scene {
 public:
  explicit Scene(bool live);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool IsLive() const { return live; }
  // Root objects in order.
  const std::vector<SceneObject*>& RootObjects() const { return roots; }
  // Objects in the scene; retired ones waiting to be freed no longer count.
  size_t ObjectCount() const { return objects.size() - RetiredCount(); }
  // The live scene of the current world: the one checked way in from code that is not handed a scene.
  // Live() is null while no world exists; Current() then logs the mistake once and answers with an
  // empty scene that never runs anything, so nothing dereferences a missing world.
  static Scene* Live();
  static const std::vector<SceneObject*>& Roots();
  static Scene& Current();

  // Where the components of a live scene run their timed sequences (set by the world; may be null).
  SequenceScheduler* Scheduler() const { return scheduler; }
  void SetScheduler(SequenceScheduler* s) { scheduler = s; }

  // Frame loop hooks. ForEachLiveComponent visits, in creation order, the started live components whose
  // type has its own version of `callback` (a FrameCallback bit, see TypeRegistry.h).
  void RunPendingStarts();
  template <class F>
  void ForEachLiveComponent(uint8_t callback, F&& call);
  // Removes what was destroyed this frame; first frees a slice of what earlier frames retired.
  void RemoveDestroyed();
  bool HasPendingDestroy() const { return !pendingDestroy.empty(); }
  // Objects destroyed over frames (SceneObject::DestroyOverFrames) that have left the scene but are not
  // freed yet. RemoveDestroyed frees kFreedPerFrame of them a frame, from the frame after they left.
  size_t RetiredCount() const { return retired.size() - retiredFreed; }
  static constexpr size_t kFreedPerFrame = 512;
  // Frees up to `count` retired objects now, each after its children.
  void FreeRetired(size_t count);
  // Destroys every object now (end of a world), running OnDestroy callbacks.
  void Clear();

  // While a tree is being built (template copies), components get no callbacks; EndConstruction then
  // wakes the tree's active components in tree order.
  void BeginConstruction() { ++constructing; }
  void EndConstruction(SceneObject* root);
  bool Constructing() const { return constructing > 0; }
  // Runs OnCreate (once) and OnEnable for a component that has just become active, and queues OnStart.
  void Wake(Component* component);

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  void Register(SceneObject* object);
  void AddRoot(SceneObject* object, int index = -1);
  void RemoveRoot(SceneObject* object);
  void RegisterComponent(Component* component);
  void UnregisterComponent(Component* component);
  void QueueStart(Component* component);
  void QueueDestroy(SceneObject* object);
  void QueueDestroy(Component* component);
  void FreeObject(SceneObject* object);
  // Takes a destroyed subtree (pre-order, its callbacks run and its components unregistered) out of
  // reach for good and queues it to be freed.
  void Retire(const std::vector<SceneObject*>& subtree);

  bool live;
  Scene* previousLive = nullptr;  // the live scene this one hides while it exists
  SequenceScheduler* scheduler = nullptr;
  int constructing = 0;
  std::vector<std::unique_ptr<SceneObject>> objects;
  std::vector<SceneObject*> roots;
  std::vector<Component*> components;  // live components in creation order; gaps are nullptr
  std::vector<uint8_t> componentCallbacks;  // per slot of `components`: its type's frame callbacks (0 for a gap)
  size_t componentGaps = 0;
  // Per frame callback (bit k of FrameCallback), the slots of `components` whose type has it, in
  // creation order: a frame visits those few, not every component of the level. A slot emptied since
  // stays listed (its flags read 0) until the list is tidied.
  static constexpr int kCallbackKinds = 3;
  std::vector<uint32_t> callbackSlots[kCallbackKinds];
  size_t callbackGaps[kCallbackKinds] = {};
  void ListCallbacks(size_t slot);
  void TidyCallbackLists(bool slotsMoved);
  std::vector<Component*> pendingStarts;
  std::vector<SceneObject*> pendingDestroy;
  std::vector<Component*> pendingComponentDestroy;
  std::vector<SceneObject*> retired;  // children before their parents; those before retiredFreed are gone
  size_t retiredFreed = 0;
};

}  // namespace cw

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace cw {
template <class F>
void Scene::ForEachLiveComponent(uint8_t callback, F&& call) {
  static_assert(FrameCallback::kAll == (1 << kCallbackKinds) - 1, "one list per frame callback");
  // One list per callback; the flags of a listed slot say whether it is still there. Components made
  // during the pass wait for the next one, as the list's length is read once.
  const std::vector<uint32_t>& slots = callbackSlots[std::countr_zero(static_cast<unsigned>(callback))];
  const size_t n = slots.size();
  for (size_t k = 0; k < n; ++k) {
    const uint32_t i = slots[k];
    if (!(componentCallbacks[i] & callback)) continue;
    Component* c = components[i];
    if (!c || !c->started || !c->live || c->destroying) continue;
    call(*c);
  }
}
}  // namespace cw
