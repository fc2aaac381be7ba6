/*
 * Keeps each object's pose as local values and derives its world pose lazily. Setters write the
 * local values and call Invalidate, which marks the subtree stale, gives it new versions and notes
 * the moves in a log; world getters go through Refresh, which climbs to stale ancestors before
 * computing. The order rests on one rule: beneath a stale transform everything is stale too.
 * MarkStepped records a physics move on top of this, and the Drawn methods blend it for display
 * without touching the real pose.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Time.h"
#include "engine/scene/MoveLog.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {
// Shared by all transforms and ahead of the initial version of 1, so a changed transform never
// repeats a number handed out before.
uint64_t nextVersion = 2;

// A zero divisor leaves that component undivided: (6, 5, 2) by (2, 0, 4) gives (3, 5, 0.5), with
// no infinity entering a local scale.
Vec3 SafeDivide(Vec3 a, Vec3 b) {
  auto d = [](float x, float y) { return y == 0.0f ? x : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

struct Transform::StepPoses {
  Vec3 positionBefore{0.0f}, position{0.0f};
  Quat rotationBefore{1.0f, 0.0f, 0.0f, 0.0f}, rotation{1.0f, 0.0f, 0.0f, 0.0f};
  double stepTime = 0.0;  // the clock's fixedTime of the step that moved the object
  uint64_t version = 0;   // the transform's version right after that move
  // The blend for the frame at game time `blendTime`, kept for every renderer under the object.
  mutable Mat4 blend{1.0f};
  mutable Quat blendRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Negative means no blend has been computed since the last MarkStepped.
  mutable double blendTime = -1.0;
};

Transform::Transform(SceneObject* owner) : owner(owner) {}
Transform::~Transform() {
  if (moveLog) moveLog->Drop(*this);
}

// Pushes the watcher at the head of an intrusive list, so it must not be listed already: linking
// it twice would close the list into a loop. Changing to another log first leaves the old one and
// starts an empty list.
void Transform::Watch(MoveLog& log, MoveWatcher& watcher) {
  if (moveLog != &log) {
    if (moveLog) moveLog->Drop(*this);
    moveLog = &log;
    watchers = nullptr;
  }
  watcher.nextWatcher = watchers;
  watchers = &watcher;
}

void Transform::Unwatch(MoveWatcher& watcher) {
  // Walking the links rather than the nodes lets the head be removed like any other entry.
  for (MoveWatcher** w = &watchers; *w; w = &(*w)->nextWatcher) {
    if (*w != &watcher) continue;
    *w = watcher.nextWatcher;
    watcher.nextWatcher = nullptr;
    break;
  }
  if (watchers || !moveLog) return;
  moveLog->Drop(*this);
  moveLog = nullptr;
}

// Setters clear their own flag first, so setting a clean parent twice without a read in between
// gives it two versions but its children only one: the second pass stops at them.
void Transform::Invalidate() {
  if (dirty) return;  // the whole subtree is already marked
  dirty = true;
  version = nextVersion++;
  if (moveLog) moveLog->Note(*this);
  for (SceneObject* c : owner->children) c->transform.Invalidate();
}

void Transform::Refresh() const {
  if (!dirty) return;
  // Translation x rotation x scale, written out: the rotation's columns scaled, the position last.
  Mat4 local = glm::mat4_cast(localRotation);
  local[0] *= localScale.x;
  local[1] *= localScale.y;
  local[2] *= localScale.z;
  local[3] = Vec4(localPosition, 1.0f);
  if (SceneObject* p = owner->parent) {
    const Transform& pt = p->transform;
    // The parent must be clean before this one is. A clean child under a stale parent would be
    // skipped by the parent's next Invalidate and keep an outdated pose.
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

// The world point goes through the parent's inverse matrix, scale included: under an unrotated
// parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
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

// Converts both parts against the same parent pose and stores them together, so the object gets
// one new version instead of two.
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

// Returns the cached matrix itself, which a read after a later move rewrites; copy it to keep the
// old pose.
const Mat4& Transform::LocalToWorld() const {
  Refresh();
  return world;
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(LocalToWorld() * Vec4(p, 1.0f)); }

Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(WorldToLocal() * Vec4(p, 1.0f)); }

Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(LocalToWorld() * Vec4(v, 0.0f)); }

// Must run after the move, since the end pose is read from the transform here. Storage is
// allocated on the first recorded step and reused afterwards.
void Transform::MarkStepped(Vec3 positionBefore, Quat rotationBefore) {
  const ClockState& c = Time::State();
  if (!c.keepStepPoses) return;
  if (!steps) steps = std::make_unique<StepPoses>();
  Refresh();  // clean, so the next move anywhere above gives a new version
  StepPoses& s = *steps;
  s.positionBefore = positionBefore;
  s.rotationBefore = rotationBefore;
  s.position = Vec3(world[3]);
  s.rotation = worldRotation;
  s.stepTime = c.fixedTime;
  s.version = version;
  s.blendTime = -1.0;
}

const Transform::StepPoses* Transform::StepBlend() const {
  const ClockState& c = Time::State();
  if (!c.keepStepPoses) return nullptr;
  // The nearest valid record ends the climb. Records hold world poses, which already include the
  // ancestors' motion, so applying an ancestor's blend as well would count that motion twice.
  for (const Transform* t = this; t; t = t->owner->parent ? &t->owner->parent->transform : nullptr) {
    const StepPoses* s = t->steps.get();
    // Not moved by the last step, or moved since by something else: what is above decides. A new
    // version with the same pose (a piece shrinking away) keeps the blend.
    if (!s || s->stepTime != c.fixedTime) continue;
    if (s->version != t->version && (t->Position() != s->position || t->Rotation() != s->rotation)) continue;
    // Computed once per game time, then shared by everything below the object.
    if (s->blendTime != c.time) {
      const float f = Time::stepFraction();
      const Vec3 p = Lerp(s->positionBefore, s->position, f);
      const Quat q = Slerp(s->rotationBefore, s->rotation, f);
      // From the real pose to the drawn one: undo the last move, make the blended one.
      s->blendRotation = glm::normalize(q * glm::inverse(s->rotation));
      // With no rotation, a step from x = 0 to x = 10 at fraction 0.25 gives p = 2.5 and a shift
      // of -7.5: the object is drawn at 2.5, and a child really at 12 is drawn at 4.5.
      s->blend = glm::translate(Mat4(1.0f), p) * glm::mat4_cast(s->blendRotation) *
                 glm::translate(Mat4(1.0f), -s->position);
      s->blendTime = c.time;
    }
    return s;
  }
  return nullptr;
}

// The result may refer to `scratch`, so that must outlive the use of the returned reference.
const Mat4& Transform::DrawnLocalToWorld(Mat4& scratch) const {
  const StepPoses* s = StepBlend();
  if (!s) return LocalToWorld();
  scratch = s->blend * LocalToWorld();
  return scratch;
}

void Transform::DrawnPose(Vec3& position, Quat& rotation) const {
  position = Position();
  rotation = Rotation();
  if (const StepPoses* s = StepBlend()) {
    position = Vec3(s->blend * Vec4(position, 1.0f));
    rotation = glm::normalize(s->blendRotation * rotation);
  }
}

Vec3 Transform::DrawnPosition() const {
  const StepPoses* s = StepBlend();
  return s ? Vec3(s->blend * Vec4(Position(), 1.0f)) : Position();
}

SceneObject* Transform::Parent() const { return owner->parent; }
int Transform::ChildCount() const { return static_cast<int>(owner->children.size()); }
SceneObject* Transform::Child(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return owner->children[static_cast<size_t>(index)];
}

// Does nothing when the parent is unchanged, belongs to another scene, or is the object itself or
// one of its descendants. Otherwise the object goes to the end of its new sibling list.
void Transform::SetParent(SceneObject* newParent, bool keepWorld) {
  SceneObject* self = owner;
  if (newParent == self->parent) return;
  if (newParent && &newParent->OwnerScene() != &self->OwnerScene()) return;
  for (SceneObject* p = newParent; p; p = p->parent) {
    if (p == self) return;  // would make a cycle
  }
  // Read before unlinking, because the world pose is computed through the old parent.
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

  // Without keepWorld the local values stay and the object moves into the new parent's space. With
  // it they are recomputed: world scale 6 under a parent of scale 2 becomes local scale 3.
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
  // Components hear of the change only after the links, pose and active state are updated, so
  // their callbacks see the new hierarchy.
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

// Roots are counted in the scene's root list; -1 means the owner is not in its list.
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
  // The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C. Values out
  // of range go to the nearest end. Order does not affect the pose, so the version stays.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, owner);
}

}  // namespace cw
