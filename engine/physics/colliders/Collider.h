// Base of the collider shapes. A collider belongs to the nearest rigid body on its object or above it;
// without one it is static. Solid colliders of a body form its shape; a trigger collider never pushes
// anything and only reports overlaps. Colliders follow their object's world scale (kept above a tiny
// minimum, so an object tweened down to zero keeps a valid shape). `enabled` is the component's flag.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/scene/Component.h"
#include "engine/scene/MoveLog.h"
#include "engine/scene/Reflect.h"

class btCollisionShape;
class btCollisionObject;

namespace cw {

class PhysicsWorld;
class RigidBody;

class Collider : public Component, private MoveWatcher {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  std::shared_ptr<PhysicsMaterial> material;

  static void Reflect(TypeBuilder<Collider>& t);

  RigidBody* AttachedBody() const { return body_; }
  float Friction() const { return material ? material->friction : PhysicsMaterial::kDefaultFriction; }
  float Bounciness() const { return material ? material->bounciness : 0.0f; }

  // Engine side: the collision object of a static or trigger collider (none for a body's solid part).
  btCollisionObject* Handle() const { return object_.get(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnHierarchyChanged() override;

  // The collider's pose in the world: its object's pose moved by the (scaled, rotated) centre.
  Vec3 WorldCenter() const;

 protected:
  // The shape in the collider object's space, scaled by `scale` (its world scale), without the centre
  // offset. `dynamic` is true for a part of a dynamic body (concave meshes become convex hulls).
  // Returns null when there is nothing to collide with (e.g. a mesh collider without a mesh).
  virtual std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, bool dynamic) = 0;
  virtual Vec3 Center() const = 0;
  // True when the shape's parameters differ from those of the last build (which it then remembers).
  virtual bool ShapeChanged() = 0;

 private:
  friend class PhysicsWorld;
  friend class ContactEvents;
  friend class RigidBody;

  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;  // resolved attached body
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // static or trigger colliders only
  Vec3 builtScale_{0.0f};  // the scale the shape stands for now
  Vec3 bakedScale_{1.0f};  // the scale its points were built with (Bullet's local scaling covers the rest)
  bool builtDynamic_ = false;
  bool builtTrigger_ = false;
  int builtLayer_ = -1;
  bool attachDirty_ = false;  // queued for the next attachment pass
  bool shapeStale_ = true;    // parameters or scale changed since the shape was built
  uint64_t poseVersion_ = 0;  // transform version the Bullet pose was taken from
  uint64_t scaleVersion_ = 0; // transform version the scale was last compared at
  int64_t placedStep_ = 0;    // the step before which the own object was last placed or moved
  Vec3 childPosition_{0.0f};  // pose within the body's compound
  Quat childRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  size_t registryIndex_ = SIZE_MAX;
};

}  // namespace cw
