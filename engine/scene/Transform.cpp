#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {
uint64_t nextVersion = 2;

Vec3 SafeDivide(Vec3 a, Vec3 b) {
  auto d = [](float x, float y) { return y == 0.0f ? x : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::Invalidate() {
  if (dirty) return;  // the whole subtree is already marked
  dirty = true;
  version = nextVersion++;
  for (SceneObject* c : owner->children) c->transform.Invalidate();
}

void Transform::Refresh() const {
  if (!dirty) return;
  Mat4 local = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
               glm::scale(Mat4(1.0f), localScale);
  if (SceneObject* p = owner->parent) {
    const Transform& pt = p->transform;
    pt.Refresh();
    world = pt.world * local;
    worldRotation = glm::normalize(pt.worldRotation * localRotation);
    worldScale = pt.worldScale * localScale;
  } else {
    world = local;
    worldRotation = localRotation;
    worldScale = localScale;
  }
  dirty = false;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition = p;
  dirty = false;  // force a fresh version even if a cached pose was stale
  Invalidate();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation = glm::normalize(q);
  dirty = false;
  Invalidate();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale = s;
  dirty = false;
  Invalidate();
}

void Transform::SetLocalPose(Vec3 position, Quat rotation) {
  localPosition = position;
  localRotation = glm::normalize(rotation);
  dirty = false;
  Invalidate();
}

Vec3 Transform::Position() const {
  Refresh();
  return Vec3(world[3]);
}

void Transform::SetPosition(Vec3 p) {
  if (SceneObject* parent = owner->parent) {
    SetLocalPosition(Vec3(glm::inverse(parent->transform.LocalToWorld()) * Vec4(p, 1.0f)));
  } else {
    SetLocalPosition(p);
  }
}

Quat Transform::Rotation() const {
  Refresh();
  return worldRotation;
}

void Transform::SetRotation(Quat q) {
  if (SceneObject* parent = owner->parent) {
    SetLocalRotation(glm::inverse(parent->transform.Rotation()) * q);
  } else {
    SetLocalRotation(q);
  }
}

void Transform::SetPose(Vec3 position, Quat rotation) {
  if (SceneObject* parent = owner->parent) {
    const Transform& pt = parent->transform;
    SetLocalPose(Vec3(glm::inverse(pt.LocalToWorld()) * Vec4(position, 1.0f)), glm::inverse(pt.Rotation()) * rotation);
  } else {
    SetLocalPose(position, rotation);
  }
}

Vec3 Transform::LossyScale() const {
  Refresh();
  return worldScale;
}

const Mat4& Transform::LocalToWorld() const {
  Refresh();
  return world;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(LocalToWorld() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(WorldToLocal() * Vec4(p, 1.0f)); }

Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(LocalToWorld() * Vec4(v, 0.0f)); }

SceneObject* Transform::Parent() const { return owner->parent; }
int Transform::ChildCount() const { return static_cast<int>(owner->children.size()); }
SceneObject* Transform::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return owner->children[static_cast<size_t>(index)];
}

void Transform::SetParent(SceneObject* newParent, bool keepWorld) {
  SceneObject* self = owner;
  if (newParent == self->parent) return;
  if (newParent && &newParent->OwnerScene() != &self->OwnerScene()) return;
  for (SceneObject* p = newParent; p; p = p->parent) {
    if (p == self) return;  // would make a cycle
  }
  Vec3 worldPos = Position();
  Quat worldRot = Rotation();
  Vec3 worldScl = LossyScale();

  Scene& scene = self->OwnerScene();
  if (self->parent) {
    auto& siblings = self->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  } else {
    scene.RemoveRoot(self);
  }
  self->parent = newParent;
  if (newParent) {
    newParent->children.push_back(self);
  } else {
    scene.AddRoot(self);
  }

  if (keepWorld) {
    if (newParent) {
      const Transform& pt = newParent->transform;
      localPosition = Vec3(glm::inverse(pt.LocalToWorld()) * Vec4(worldPos, 1.0f));
      localRotation = glm::normalize(glm::inverse(pt.Rotation()) * worldRot);
      localScale = SafeDivide(worldScl, pt.LossyScale());
    } else {
      localPosition = worldPos;
      localRotation = worldRot;
      localScale = worldScl;
    }
  }
  dirty = false;
  Invalidate();
  self->RefreshActive();
  std::vector<SceneObject*> stack{self};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (const auto& c : o->components) {
      if (c->created && !c->IsDestroying()) c->OnHierarchyChanged();
    }
    for (SceneObject* ch : o->children) stack.push_back(ch);
  }
}

int Transform::SiblingIndex() const {
  const auto& list = owner->parent ? owner->parent->children : owner->OwnerScene().RootObjects();
  auto it = std::find(list.begin(), list.end(), owner);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = owner->parent ? owner->parent->children : owner->OwnerScene().roots;
  auto it = std::find(list.begin(), list.end(), owner);
  if (it == list.end()) return;
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, owner);
}

}  // namespace cw
