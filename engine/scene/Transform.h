// The pose of a scene object: local position, rotation and scale under an optional parent, with the
// world pose cached and recomputed on demand. Version() changes whenever the world pose may have changed
// (own change or an ancestor's), which lets physics and rendering sync only what moved.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace cw {

class SceneObject;
class MoveLog;
struct MoveWatcher;

class Transform {
 public:
  explicit Transform(SceneObject* owner);
  ~Transform();

  SceneObject* Owner() const { return owner; }

  Vec3 LocalPosition() const { return localPosition; }
  void SetLocalPosition(Vec3 p);
  Quat LocalRotation() const { return localRotation; }
  void SetLocalRotation(Quat q);
  Vec3 LocalEuler() const { return QuatToEuler(localRotation); }
  void SetLocalEuler(Vec3 degrees) { SetLocalRotation(EulerToQuat(degrees)); }
  Vec3 LocalScale() const { return localScale; }
  void SetLocalScale(Vec3 s);
  void SetLocalPose(Vec3 position, Quat rotation);

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 Euler() const { return QuatToEuler(Rotation()); }
  void SetEuler(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPose(Vec3 position, Quat rotation);
  // World scale as the product of the scales up the tree (exact without rotated non-uniform parents).
  Vec3 LossyScale() const;

  Vec3 Right() const { return Rotation() * kRight; }
  Vec3 Up() const { return Rotation() * kUp; }
  Vec3 Forward() const { return Rotation() * kForward; }

  const Mat4& LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }  // rotation only
  Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
  Vec3 TransformVector(Vec3 v) const;  // rotation and scale

  // Re-parents the owner; keepWorld keeps its world pose (and scale as well as it can).
  void SetParent(SceneObject* parent, bool keepWorld = true);
  SceneObject* Parent() const;
  int ChildCount() const;
  SceneObject* Child(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);

  uint64_t Version() const { return version; }
  // Watching: each change of Version() is noted in the watchers' log (see MoveLog); all watchers of
  // one transform share one log, which is let go with the last of them.
  void Watch(MoveLog& log, MoveWatcher& watcher);
  void Unwatch(MoveWatcher& watcher);
  MoveLog* WatchingLog() const { return moveLog; }
  MoveWatcher* FirstWatcher() const { return watchers; }

  // Drawing between physics steps. Code that moves the object as the result of a physics step (the
  // physics write-back, the runner's stride) calls MarkStepped after the move with the world pose the
  // object had before it. Frames drawn before the next step show the object, and everything under it,
  // that far along from the one pose to the other (Time::stepFraction): one step behind, but smooth
  // at any frame rate. A move by anything else (a teleport, a restart, code moving it per frame)
  // shows at once. Logic and physics always read the real pose. Nothing is kept while the clock's
  // keepStepPoses is off (headless runs).
  void MarkStepped(Vec3 positionBefore, Quat rotationBefore);
  // The world matrix the object is drawn with this frame: LocalToWorld(), or `scratch` filled with
  // the blended one.
  const Mat4& DrawnLocalToWorld(Mat4& scratch) const;
  // The drawn world position and rotation (scale is never blended).
  void DrawnPose(Vec3& position, Quat& rotation) const;
  Vec3 DrawnPosition() const;

 private:
  friend class SceneObject;
  friend class MoveLog;
  struct StepPoses;
  void Invalidate();
  void Refresh() const;
  // The move that turns the real world pose into the drawn one: that of the nearest object at or
  // above this one that the last step moved and nothing moved since; none when there is no such.
  const StepPoses* StepBlend() const;

  SceneObject* owner;
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};
  mutable Mat4 world{1.0f};
  mutable Quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 worldScale{1.0f};
  mutable bool dirty = true;
  uint64_t version = 1;
  MoveLog* moveLog = nullptr;
  uint32_t moveEntry = UINT32_MAX;  // place in moveLog while noted there
  MoveWatcher* watchers = nullptr;
  std::unique_ptr<StepPoses> steps;  // only for objects moved by steps, while poses are kept
};

}  // namespace cw
