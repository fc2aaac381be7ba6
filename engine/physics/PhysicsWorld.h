// The physics world of a World: an engine system that owns the Bullet world and keeps it in step with
// the scene. Before each step (and before each query) Sync brings Bullet up to date: new, removed,
// re-parented or re-configured bodies and colliders, and the poses of static and kinematic objects
// that code or animation moved (only objects whose transform version changed are touched). After each
// step dynamic bodies write their pose back; the contact and trigger events of the step are delivered
// in OnAfterPhysicsStep (see ContactEvents.h).
//
// Layers 0..31 collide according to a matrix, read from content/Settings/Physics.json when present:
//   {"kind": "physics_settings", "gravity": [0, -9.81, 0], "ignore": [[10, 11], [3, 3]]}
// where each pair in "ignore" is a pair of layers that do not collide (queries still see both).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/runtime/EngineSystem.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace cw {

class RigidBody;
class Collider;
class Joint;
class ContactEvents;

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The physics world of the current World, made (and its settings read) on first use; none without a World.
  static PhysicsWorld* Get();

  void OnPhysicsStep(float dt) override;
  void OnAfterPhysicsStep() override;

  void Sync();
  // One step outside the frame loop (tools, benchmarks): sync, step, write back, collect events.
  void Step(float dt);
  void DeliverEvents();

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  // Reads a settings file; problems are reported to ContentErrors and leave the defaults.
  void LoadSettings(const std::string& file);

  btDiscreteDynamicsWorld& Bullet() { return *world_; }
  ContactEvents& Events() { return *events_; }
  int64_t StepCount() const { return steps_; }

  // Which collider of a collision object a contact or hit belongs to (child index for compound bodies).
  Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
  RigidBody* BodyOf(const btCollisionObject* object) const;
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;

  // Registration, called by the components.
  void Add(RigidBody* body);
  void Remove(RigidBody* body);
  void Add(Collider* collider);
  void Remove(Collider* collider);
  void Add(Joint* joint);
  void Remove(Joint* joint);
  void MarkStructureDirty() { structureDirty_ = true; }

 private:
  void SyncColliderFields(Collider& c);
  void ResolveAttachments();
  void RebuildBody(RigidBody& b);
  void SyncBodyFields(RigidBody& b);
  void SyncBodyPose(RigidBody& b);
  void SyncColliderObject(Collider& c);
  void RebuildColliderObject(Collider& c);
  void RemoveColliderObject(Collider& c);
  void RescaleBodyShapes(RigidBody& b);
  void WriteBack();
  void SyncJoints();
  RigidBody* FindBody(const Collider& c) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<ContactEvents> events_;

  std::vector<RigidBody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::array<uint32_t, 32> matrix_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  bool structureDirty_ = false;
  int64_t steps_ = 0;
};

}  // namespace cw
