/*
 * Gets from an object to the Fracturable that does the breaking, then forwards the call to it.
 * Prepare and both Break overloads share one find-or-add step, so any of them may add the
 * component on first use, while Find only looks. Explode packs its arguments into an Explosion and
 * goes through Break.
 */
#include "engine/fracture/FractureService.h"

#include "engine/mesh/MeshHolder.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

Fracturable* FindIn(SceneObject& o) {
  // An object being destroyed hides its whole subtree from the search.
  if (o.IsDestroying()) return nullptr;
  if (auto* f = o.GetComponent<Fracturable>()) return f;
  for (SceneObject* c : o.Children()) {
    if (auto* f = FindIn(*c)) return f;
  }
  return nullptr;
}

MeshHolder* FindMesh(SceneObject& o) {
  if (o.IsDestroying()) return nullptr;
  if (auto* h = o.GetComponent<MeshHolder>(); h && h->sharedMesh) return h;
  for (SceneObject* c : o.Children()) {
    if (auto* h = FindMesh(*c)) return h;
  }
  return nullptr;
}

// The new component goes on the object that holds the mesh, which may be a descendant. `pieces`
// counts only for a component added here: after Prepare with 20, a Break finds that Fracturable
// and its own 8 is ignored.
Fracturable* FindOrAdd(SceneObject& object, int pieces) {
  if (auto* f = FindIn(object)) return f;
  MeshHolder* holder = FindMesh(object);
  if (!holder) return nullptr;
  auto* f = holder->Owner()->AddComponent<Fracturable>();
  f->pieces = pieces;
  return f;
}

}  // namespace

Fracturable* FractureService::Find(SceneObject& object) { return FindIn(object); }

bool FractureService::Prepare(SceneObject& object, int pieces) {
  Fracturable* f = FindOrAdd(object, pieces);
  return f && f->Prepare();
}

std::vector<SceneObject*> FractureService::Break(SceneObject& object) {
  Fracturable* f = FindOrAdd(object, 8);
  return f ? f->Break() : std::vector<SceneObject*>{};
}

std::vector<SceneObject*> FractureService::Break(SceneObject& object, const Explosion& explosion) {
  Fracturable* f = FindOrAdd(object, 8);
  return f ? f->Break(explosion) : std::vector<SceneObject*>{};
}

std::vector<SceneObject*> FractureService::Explode(SceneObject& object, float force, Vec3 centre, float radius,
                                                   float upwardsModifier) {
  Explosion e;
  e.force = force;
  e.centre = centre;
  e.radius = radius;
  e.upwardsModifier = upwardsModifier;
  return Break(object, e);
}

}  // namespace cw
