// The physics world of a World: an engine system that owns the Bullet world and keeps it in step with
// the scene. Before each step (and before each query) Sync brings Bullet up to date: new, removed,
// re-parented or re-configured bodies and colliders, and the poses of static and kinematic objects
// that code or animation moved (the objects of registered bodies and colliders note their moves in the
// world's MoveLog, and only those are visited). After each
// step dynamic bodies write their pose back; the contact and trigger events of the step are delivered
// in OnAfterPhysicsStep (see ContactEvents.h).
//
// Layers 0..31 collide according to a matrix, read from content/Settings/Physics.json when present
// (see PhysicsSettings.h); queries see every layer their mask names, whatever the matrix says.
//
// Bullet objects carry: user pointer = the Collider (own object of a static or trigger collider) or the
// RigidBody; user index = the layer; user index 2 = which of the two it is.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/runtime/EngineSystem.h"
#include "engine/scene/MoveLog.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btVector3;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
struct btBroadphasePair;
struct btDispatcherInfo;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace cw {

class RigidBody;
class Collider;
class Joint;
class ContactEvents;
class SceneObject;
class Transform;

class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The physics world of the current World, made (and its settings read) on first use; none without a World.
  static PhysicsWorld* Get();

  void OnPhysicsStep(float dt) override;
  void OnAfterPhysicsStep() override;

  void Sync();
  // Before a query on `layers`: what exists and every pose, as Sync does, but the settings only of the
  // colliders on those layers (and of any whose object moved) and of the bodies they belong to; the
  // rest, joints and support checks wait for the step's own Sync.
  void SyncFor(LayerMask layers);
  // One step outside the frame loop (tools, benchmarks): sync, step, write back, collect events.
  void Step(float dt);
  void DeliverEvents();

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  // Reads a settings asset ("Settings/Physics"); problems are reported to ContentErrors and leave the
  // defaults. A missing asset keeps the defaults quietly.
  void LoadSettings(const std::string& path);

  btDiscreteDynamicsWorld& Bullet() { return *world_; }
  ContactEvents& Events() { return *events_; }
  int64_t StepCount() const { return steps_; }

  // True for the own collision object of a trigger collider.
  static bool IsTrigger(const btCollisionObject* object);
  // True for the Bullet body of a rigid body whose shape is a compound of several colliders.
  static bool IsCompound(const btCollisionObject* object);
  // Which collider of a collision object a contact or hit belongs to (child index for compound bodies).
  Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
  RigidBody* BodyOf(const btCollisionObject* object) const;
  bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const;
  // Changes whenever what PairAllowed, ColliderOf or IsCompound answer for a collision object may
  // change (bodies and colliders coming, going, re-attached or re-filtered): answers kept from before
  // are good while it stays the same.
  uint64_t PairGeneration() const { return pairGeneration_; }

  // Registration, called by the components.
  void Add(RigidBody* body);
  void Remove(RigidBody* body);
  void Add(Collider* collider);
  void Remove(Collider* collider);
  void Add(Joint* joint);
  void Remove(Joint* joint);
  void MarkStructureDirty() { structureDirty_ = true; }
  // A collider to place again (its body, trigger flag or parent changed) / a body to rebuild.
  void MarkAttachDirty(Collider* c);
  void MarkBodyDirty(RigidBody* b);

 private:
  void SyncColliderFields(Collider& c);
  // Gives a built hull a new scale in place; false when the collider needs a new shape instead.
  bool Rescale(Collider& c, Vec3 scale);
  void ResolveAttachments();
  void RebuildBody(RigidBody& b);
  void ApplyBodyFields(RigidBody& b);
  void SyncBodyFields(RigidBody& b);
  void SyncBodyPose(RigidBody& b);
  void SyncColliderPose(Collider& c);
  void RebuildColliderObject(Collider& c);
  void RemoveColliderObject(Collider& c);
  void DetachFromBody(Collider& c);
  bool EnsureShape(Collider& c, bool dynamic);
  void RefreshProxy(btCollisionObject* object);
  void Refilter(btCollisionObject* object);
  void WakeAround(const btCollisionObject* object);
  void QueueSupportChecks(const btCollisionObject* object);
  void PostponeSupportChecks(const btCollisionObject* object);
  void CheckSupport();
  bool Supported(const btRigidBody& body, const btVector3& up) const;
  void AddBodyToBullet(RigidBody& b);
  void RemoveBodyFromBullet(RigidBody& b);
  void WriteBack();
  void SyncJoints();
  void DropJointsOf(RigidBody* b);
  void SortWriteOrder();
  void SyncWhere(const LayerMask* layers);
  // Poses of what moved since the last sync, bodies then colliders, each in registry order.
  void SyncMovedPoses();
  // Each registered body and collider watches its object's moves (Transform::Watch / Unwatch).
  void Watch(SceneObject& o, MoveWatcher& watcher);
  static bool Seen(const RigidBody& b, LayerMask layers);
  RigidBody* FindBody(const Collider& c) const;
  bool SettledTriggerPair(const btCollisionObject* a, const btCollisionObject* b) const;
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<ContactEvents> events_;

  // Every object with a registered body or collider is watched: its moves are noted here.
  MoveLog moveLog_;
  std::vector<Transform*> moved_;
  std::vector<RigidBody*> movedBodies_;
  std::vector<Collider*> movedColliders_;
  std::vector<RigidBody*> bodies_;
  std::vector<RigidBody*> writeOrder_;  // bodies, parents before children; removed ones leave a null
  size_t writeOrderHoles_ = 0;
  std::vector<Collider*> colliders_;
  std::vector<Joint*> joints_;
  std::vector<Collider*> dirtyColliders_, dirtyScratch_;
  std::vector<RigidBody*> dirtyBodies_;
  // Sleepers whose static support went: each is judged once no static collider near it has come or
  // gone for kSupportQuietSteps (a track cut takes its old collider away some steps before the new
  // one comes), and after kSupportLatestSteps at the latest.
  std::vector<RigidBody*> supportChecks_;
  static constexpr int64_t kSupportQuietSteps = 4, kSupportLatestSteps = 180;
  std::array<uint32_t, 32> matrix_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  uint64_t pairGeneration_ = 1;
  int triggerObjects_ = 0;  // trigger colliders with collision objects of their own
  int awake_ = 0;           // bodies awake after the last step (counted as they are written back)
  bool structureDirty_ = true;
  bool syncing_ = false;
  int64_t steps_ = 0;
};

}  // namespace cw
