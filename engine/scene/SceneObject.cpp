/*
 * Builds and searches the tree of scene objects and keeps each one's active state in step with its
 * ancestors. The scene owns the objects; a parent holds only plain pointers to its children.
 * Destroying marks a whole subtree at once and leaves unlinking and freeing to the scene's
 * RemoveDestroyed.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace cw {

SceneObject::SceneObject(Scene* scene, const std::string& name) : name(name), scene(scene) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(const std::string& name, SceneObject* parent) {
  Scene& s = parent ? parent->OwnerScene() : Scene::Current();
  return CreateIn(s, name, parent);
}

SceneObject* SceneObject::CreateIn(Scene& scene, const std::string& name, SceneObject* parent) {
  // A parent from another scene is ignored, and the object becomes a root.
  if (parent && &parent->OwnerScene() != &scene) parent = nullptr;
  auto* o = new SceneObject(&scene, name);
  scene.Register(o);
  if (parent) {
    o->parent = parent;
    parent->children.push_back(o);
    o->activeInHierarchy = parent->activeInHierarchy;
    o->transform.dirty = true;
  } else {
    scene.AddRoot(o);
  }
  return o;
}

void SceneObject::Destroy(SceneObject* object) {
  if (!object || object->destroying) return;
  // Marking reaches every descendant, so a later Destroy on any of them returns early.
  object->MarkDestroying();
  object->scene->QueueDestroy(object);
}

void SceneObject::DestroyOverFrames(SceneObject* object) {
  if (!object || object->destroying) return;
  // Set before queueing; an object already being destroyed keeps the way of freeing it had.
  object->freeOverFrames = true;
  Destroy(object);
}

void SceneObject::MarkDestroying() {
  destroying = true;
  for (const auto& c : components) c->destroying = true;
  for (SceneObject* ch : children) ch->MarkDestroying();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf == active) return;
  activeSelf = active;
  RefreshActive();
}

void SceneObject::RefreshActive() {
  bool now = activeSelf && (!parent || parent->activeInHierarchy);
  // An unchanged state ends the walk here, since nothing below depends on anything else that
  // changed.
  if (now == activeInHierarchy) return;
  activeInHierarchy = now;
  if (scene->IsLive() && !scene->Constructing()) {
    // Components are visited by index: a callback may add components to this object.
    for (size_t i = 0; i < components.size(); ++i) {
      Component* c = components[i].get();
      if (c->destroying) continue;
      if (now) {
        scene->Wake(c);
      } else if (c->live) {
        // Cleared before OnDisable so a nested change cannot disable the component twice.
        c->live = false;
        c->StopAllSequences();
        c->OnDisable();
      }
    }
  }
  for (size_t i = 0; i < children.size(); ++i) children[i]->RefreshActive();
}

Component* SceneObject::AddComponentOfType(const TypeInfo& type) {
  if (!type.create) return nullptr;
  std::unique_ptr<Component> made = type.create();
  Component* c = made.get();
  c->owner = this;
  c->type = &type;
  c->destroying = destroying;
  components.push_back(std::move(made));
  scene->RegisterComponent(c);
  // Waking comes last because it needs the owner and the scene slot. During construction it is
  // left to EndConstruction.
  if (scene->IsLive() && !scene->Constructing() && activeInHierarchy && !destroying) scene->Wake(c);
  return c;
}

SceneObject* SceneObject::FindChild(const std::string& childName) const {
  for (SceneObject* c : children) {
    if (c->name == childName) return c;
  }
  return nullptr;
}

SceneObject* SceneObject::FindPath(const std::string& path) const {
  const SceneObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty parts are skipped, so "a//b/" finds the same object as "a/b" and an empty path gives
    // this object. Each step takes the first child of that name and never tries another.
    if (!part.empty()) cur = cur->FindChild(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<SceneObject*>(cur);
}

}  // namespace cw
