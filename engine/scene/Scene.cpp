/*
 * Keeps a set of scene objects and drives their components through waking, queued starts,
 * per-frame callbacks and destruction. `objects` owns every object, while `roots`, parents and
 * children are plain pointers into it. Destroying only queues; RemoveDestroyed later runs the
 * callbacks, unlinks the objects, unregisters their components and then frees or retires them. A
 * component's slot number ties `components`, `componentCallbacks` and `callbackSlots` together, so
 * slots stay put until the compaction that renumbers all of them at once.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"

namespace cw {

namespace {
Scene* liveScene = nullptr;
}  // namespace

Scene::Scene(bool live) : live(live) {
  if (live) {
    previousLive = liveScene;
    liveScene = this;
  }
}

Scene::~Scene() {
  // Clearing comes first so that OnDestroy callbacks still find this scene through Live(); only
  // then does the scene it hid become current again.
  Clear();
  if (live && liveScene == this) liveScene = previousLive;
}

Scene* Scene::Live() { return liveScene; }

Scene& Scene::Current() {
  if (liveScene) return *liveScene;
  static Scene detached(false);
  static bool reported = false;
  if (!reported) {
    Log::Error("scene", "used with no world; objects go to a scene that never runs");
    reported = true;
  }
  return detached;
}

const std::vector<SceneObject*>& Scene::Roots() { return Current().RootObjects(); }

void Scene::Register(SceneObject* object) {
  // The stored index lets FreeObject find the object without a search.
  object->sceneIndex = objects.size();
  objects.emplace_back(object);
}

void Scene::AddRoot(SceneObject* object, int index) {
  // An index that is negative or past the end appends.
  if (index < 0 || index > static_cast<int>(roots.size())) roots.push_back(object);
  else roots.insert(roots.begin() + index, object);
}

void Scene::RemoveRoot(SceneObject* object) { roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end()); }

void Scene::RegisterComponent(Component* component) {
  if (!live) return;
  component->sceneSlot = components.size();
  components.push_back(component);
  // A component without a type is listed for every frame callback.
  componentCallbacks.push_back(component->type ? component->type->frameCallbacks : FrameCallback::kAll);
  ListCallbacks(component->sceneSlot);
}

void Scene::ListCallbacks(size_t slot) {
  for (int k = 0; k < kCallbackKinds; ++k) {
    // Flags of 5 (binary 101) put the slot in lists 0 and 2.
    if (componentCallbacks[slot] & (1u << k)) callbackSlots[k].push_back(static_cast<uint32_t>(slot));
  }
}

void Scene::TidyCallbackLists(bool slotsMoved) {
  for (int k = 0; k < kCallbackKinds; ++k) {
    // While slots keep their numbers, a list is swept only when it has more than 64 gaps and they
    // exceed half of it: 100 gaps in 150 entries are swept, 100 in 300 are left.
    if (!slotsMoved && !(callbackGaps[k] > 64 && callbackGaps[k] * 2 > callbackSlots[k].size())) continue;
    callbackGaps[k] = 0;
    if (slotsMoved) {
      callbackSlots[k].clear();
      continue;
    }
    std::erase_if(callbackSlots[k], [&](uint32_t slot) { return !(componentCallbacks[slot] & (1u << k)); });
  }
  if (slotsMoved) {
    for (size_t i = 0; i < components.size(); ++i) ListCallbacks(i);
  }
}

void Scene::UnregisterComponent(Component* c) {
  // Slots are emptied, not erased, so destroying many unstarted components stays linear.
  if (c->pendingStart) {
    // The slot may refer to a list that RunPendingStarts has since swapped out, so the entry is
    // cleared only if it still holds this component.
    if (c->startSlot < pendingStarts.size() && pendingStarts[c->startSlot] == c) pendingStarts[c->startSlot] = nullptr;
    c->pendingStart = false;
  }
  if (c->sceneSlot < components.size() && components[c->sceneSlot] == c) {
    components[c->sceneSlot] = nullptr;
    for (int k = 0; k < kCallbackKinds; ++k) {
      // The gaps are counted from the flags, so this must happen before the flags are zeroed.
      if (componentCallbacks[c->sceneSlot] & (1u << k)) ++callbackGaps[k];
    }
    componentCallbacks[c->sceneSlot] = 0;
    ++componentGaps;
  }
}

void Scene::Wake(Component* c) {
  if (c->destroying) return;
  if (!c->created) {
    // Set before the call so that a nested Wake from inside OnCreate cannot run it twice.
    c->created = true;
    c->OnCreate();
  }
  // Tested after OnCreate, which may itself have disabled, destroyed or deactivated the component.
  // OnEnable runs on each activation, but a start is queued only until OnStart has run.
  if (c->enabled && !c->live && !c->destroying && c->owner->ActiveInHierarchy()) {
    c->live = true;
    c->OnEnable();
    if (!c->started) QueueStart(c);
  }
}

void Scene::EndConstruction(SceneObject* root) {
  // Constructions may nest: only the outermost call wakes anything, and only the tree under its
  // own root.
  if (constructing > 0) --constructing;
  if (!live || constructing > 0 || !root) return;
  // Pre-order: a parent's components wake before its children's.
  std::vector<SceneObject*> order;
  std::vector<SceneObject*> stack{root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    order.push_back(o);
    // Pushed in reverse so the first child is popped first: A with children B and C, and D under
    // B, gives A, B, D, C.
    for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(*it);
  }
  // Callbacks may add or remove components while the loop below runs, so it works on a list taken
  // beforehand and tests each reference again.
  std::vector<Ref<Component>> toWake;
  for (SceneObject* o : order) {
    for (const auto& c : o->components) toWake.emplace_back(c.get());
  }
  for (auto& ref : toWake) {
    Component* c = ref.Get();
    if (c && !c->destroying && c->owner->ActiveInHierarchy()) Wake(c);
  }
}

void Scene::QueueStart(Component* component) {
  if (component->pendingStart || component->started) return;
  component->pendingStart = true;
  component->startSlot = pendingStarts.size();
  pendingStarts.push_back(component);
}

// Each round swaps the queue out, so starts queued by OnStart land in the next round. After 64
// rounds the rest wait for the next call.
void Scene::RunPendingStarts() {
  // OnStart may create components whose own OnStart then runs in the same pass.
  for (int guard = 0; guard < 64 && !pendingStarts.empty(); ++guard) {
    std::vector<Component*> batch;
    batch.swap(pendingStarts);
    for (Component* c : batch) {
      if (!c) continue;
      c->pendingStart = false;
      // A component that is no longer live is dropped here; Wake queues it again when it is next
      // enabled.
      if (c->destroying || c->started || !c->live) continue;
      c->started = true;
      c->OnStart();
    }
  }
}

void Scene::QueueDestroy(SceneObject* object) { pendingDestroy.push_back(object); }

void Scene::QueueDestroy(Component* component) { pendingComponentDestroy.push_back(component); }

namespace {
void CollectSubtree(SceneObject* o, std::vector<SceneObject*>& out) {
  out.push_back(o);
  for (SceneObject* c : o->Children()) CollectSubtree(c, out);
}
}  // namespace

void Scene::FreeObject(SceneObject* object) {
  size_t i = object->sceneIndex;
  if (i >= objects.size() || objects[i].get() != object) return;
  if (i != objects.size() - 1) {
    // The last object fills the hole, so `objects` keeps no order: freeing index 1 of 5 moves
    // index 4 to 1.
    std::swap(objects[i], objects.back());
    objects[i]->sceneIndex = i;
  }
  objects.pop_back();  // deletes the object and its components
}

void Scene::Retire(const std::vector<SceneObject*>& subtree) {
  for (SceneObject* o : subtree) {
    // Its components have had OnDisable: only the flag is left to clear.
    o->activeInHierarchy = false;
    static_cast<Object*>(o)->LetReferencesGo();
    for (const auto& c : o->components) static_cast<Object*>(c.get())->LetReferencesGo();
  }
  // Reversing the pre-order puts children before parents. The objects stay owned by `objects`
  // until FreeRetired reaches them.
  retired.insert(retired.end(), subtree.rbegin(), subtree.rend());
}

void Scene::FreeRetired(size_t count) {
  // A cursor moves through the list instead of erasing its front: 700 retired objects go as 512
  // and then 188.
  for (size_t n = 0; n < count && retiredFreed < retired.size(); ++n) FreeObject(retired[retiredFreed++]);
  if (retiredFreed == retired.size()) {
    retired.clear();
    retiredFreed = 0;
  }
}

void Scene::RemoveDestroyed() {
  if (RetiredCount() > 0) FreeRetired(kFreedPerFrame);
  // OnDestroy callbacks may destroy more; keep going until nothing is left.
  while (!pendingDestroy.empty() || !pendingComponentDestroy.empty()) {
    std::vector<Component*> comps;
    // Swapped out so that whatever the callbacks destroy is queued for the next round of the loop.
    comps.swap(pendingComponentDestroy);
    for (Component* c : comps) {
      SceneObject* owner = c->owner;
      if (owner->destroying) continue;  // goes with its object below
      if (c->live) {
        c->live = false;
        c->OnDisable();
      }
      c->StopAllSequences();
      if (c->created) c->OnDestroy();
      auto& list = owner->components;
      auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
      if (it != list.end()) {
        // Must precede the erase, which deletes the component that the scene's lists still point
        // to.
        UnregisterComponent(c);
        list.erase(it);
      }
    }

    std::vector<SceneObject*> batch;
    batch.swap(pendingDestroy);
    // An object destroyed together with one of its ancestors goes with that ancestor's subtree.
    std::unordered_set<SceneObject*> gone;
    for (SceneObject* o : batch) gone.insert(o);
    auto underAnother = [&gone](SceneObject* o) {
      for (SceneObject* p = o->parent; p; p = p->parent) {
        if (gone.count(p)) return true;
      }
      return false;
    };
    batch.erase(std::remove_if(batch.begin(), batch.end(), underAnother), batch.end());
    // Refilled with the remaining tops only, which isGone matches below. A batch of A, B, A with B
    // under A first loses B, then the second A.
    gone.clear();
    batch.erase(std::remove_if(batch.begin(), batch.end(), [&gone](SceneObject* o) { return !gone.insert(o).second; }),
                batch.end());
    std::vector<std::vector<SceneObject*>> subtrees(batch.size());
    for (size_t b = 0; b < batch.size(); ++b) {
      std::vector<SceneObject*>& subtree = subtrees[b];
      CollectSubtree(batch[b], subtree);
      // The whole subtree is disabled before its first OnDestroy runs.
      for (SceneObject* o : subtree) {
        for (const auto& c : o->components) {
          if (c->live) {
            c->live = false;
            c->OnDisable();
          }
        }
      }
      for (SceneObject* o : subtree) {
        for (const auto& c : o->components) {
          c->StopAllSequences();
          if (c->created) c->OnDestroy();
        }
      }
    }
    // Detach the whole batch at once: one pass over the roots and over each parent's children, so
    // destroying many siblings costs linear time, not one erase each.
    auto isGone = [&gone](SceneObject* o) { return gone.count(o) != 0; };
    std::unordered_set<SceneObject*> parents;
    bool anyRoot = false;
    for (SceneObject* root : batch) {
      if (root->parent) parents.insert(root->parent);
      else anyRoot = true;
    }
    for (SceneObject* p : parents) {
      auto& siblings = p->children;
      siblings.erase(std::remove_if(siblings.begin(), siblings.end(), isGone), siblings.end());
    }
    if (anyRoot) roots.erase(std::remove_if(roots.begin(), roots.end(), isGone), roots.end());
    // Cleared only now because the passes above use the parent to find which lists to edit.
    for (SceneObject* root : batch) root->parent = nullptr;
    for (size_t b = 0; b < batch.size(); ++b) {
      const std::vector<SceneObject*>& subtree = subtrees[b];
      for (SceneObject* o : subtree) {
        for (const auto& c : o->components) UnregisterComponent(c.get());
      }
      // The flag on the subtree's top decides for everything beneath it.
      if (batch[b]->freeOverFrames) {
        Retire(subtree);
      } else {
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) FreeObject(*it);
      }
    }
  }
  if (componentGaps > 64 && componentGaps * 2 > components.size()) {
    // Erasing the gaps keeps creation order but shifts the slots, so the stored slots, the flags
    // and the callback lists are all rebuilt.
    components.erase(std::remove(components.begin(), components.end(), nullptr), components.end());
    componentCallbacks.resize(components.size());
    for (size_t i = 0; i < components.size(); ++i) {
      components[i]->sceneSlot = i;
      componentCallbacks[i] = components[i]->type ? components[i]->type->frameCallbacks : FrameCallback::kAll;
    }
    componentGaps = 0;
    TidyCallbackLists(true);
  } else {
    TidyCallbackLists(false);
  }
}

void Scene::Clear() {
  std::vector<SceneObject*> all = roots;
  for (SceneObject* r : all) SceneObject::Destroy(r);
  RemoveDestroyed();
  // Drains what RemoveDestroyed has just retired as well as anything left from earlier frames.
  FreeRetired(retired.size());
  components.clear();
  componentCallbacks.clear();
  componentGaps = 0;
  for (int k = 0; k < kCallbackKinds; ++k) {
    callbackSlots[k].clear();
    callbackGaps[k] = 0;
  }
  pendingStarts.clear();
}

}  // namespace cw
