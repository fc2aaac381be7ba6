// The pose of a scene object: local position, rotation and scale under an optional parent, with the
// world pose cached and recomputed on demand. Version() changes whenever the world pose may have changed
// (own change or an ancestor's), which lets physics and rendering sync only what moved.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace cw {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner(owner) {}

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

 private:
  friend class SceneObject;
  void Invalidate();
  void Refresh() const;

  SceneObject* owner;
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale{1.0f};
  mutable Mat4 world{1.0f};
  mutable Quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vec3 worldScale{1.0f};
  mutable bool dirty = true;
  uint64_t version = 1;
};

}  // namespace cw
