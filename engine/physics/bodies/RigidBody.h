// A rigid body: the colliders on its object and on children (down to the next rigid body) move with it.
// Dynamic bodies are moved by the simulation and write their pose back after each step; kinematic
// bodies follow their object (moved by code or animation) and push dynamic bodies out of the way,
// with a velocity derived from the change of pose.
//
// Collision detection modes, on Bullet:
//  - Discrete: contacts are found at the poses at the start of each step (fast bodies may tunnel).
//  - Continuous: Bullet's swept-sphere motion clamping; a body that would move more than about half its
//    smallest size in one step is stopped at its first contact with another collider.
//  - ContinuousSpeculative: Bullet has no speculative contacts, so this is the same swept-sphere clamping
//    as Continuous (Bullet's own contact margin already makes contacts a little before touching).
// Kinematic bodies ignore the mode (they are placed where their object is).
//
// Freeze flags (`constraints`): position x = 2, y = 4, z = 8, rotation x = 16, y = 32, z = 64. Frozen
// position axes keep the value they had when frozen (or when the body was last placed by code),
// exactly; so does the rotation when all three rotation axes are frozen. One or two frozen rotation axes
// (about world axes) are held by Bullet's angular factors: very nearly, not bit for bit.
// `constraintFrame` turns the frozen position axes: they are that rotation's axes instead of the world's
// (a plank that slides only along the sideways axis of a turned stretch of track). The body then moves
// freely within the step and is put back on its free axes after it, exactly.
//
// The centre of mass is the object's origin. A compound body's inertia is Bullet's box estimate of the
// compound's bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/MoveLog.h"
#include "engine/scene/Reflect.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace cw {

class Collider;
class PhysicsWorld;
class KinematicMotionState;

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };
enum class CollisionDetection { Discrete, Continuous, ContinuousSpeculative };

struct FreezeFlags {
  static constexpr int32_t kPositionX = 2, kPositionY = 4, kPositionZ = 8;
  static constexpr int32_t kRotationX = 16, kRotationY = 32, kRotationZ = 64;
  static constexpr int32_t kPosition = kPositionX | kPositionY | kPositionZ;
  static constexpr int32_t kRotation = kRotationX | kRotationY | kRotationZ;
  static constexpr int32_t kAll = kPosition | kRotation;
};

class RigidBody : public Component, private MoveWatcher {
  CW_COMPONENT(RigidBody)
 public:
  RigidBody();
  ~RigidBody() override;

  float mass = 1.0f;          // kilograms, above 0
  float drag = 0.0f;          // linear: speed falls by 1 / (1 + drag * dt) per step
  float angularDrag = 0.05f;  // the same for spin
  bool useGravity = true;
  bool isKinematic = false;
  bool canSleep = true;  // false keeps the body simulated even at rest
  // Seconds at rest (at the physics' own sleeping speeds) before the body sleeps; 0, or more than the
  // physics' own 2 s, keeps those 2 s. Debris that settles in a moment and lives briefly sets a short one.
  float restBeforeSleep = 0.0f;
  // Built asleep: the body rests where it was placed, costing the step nothing, until something wakes
  // it (see Sleep). For pieces that stand still until they are struck.
  bool startAsleep = false;
  // Bodies of two different sets (both above 0) pass through each other; set 0 meets everything.
  // Loose debris uses it: the pieces of one broken object meet each other, never another's pieces.
  // Read when the body enters the world. Set by code (Fracturable numbers its own), not by content:
  // the numbers are identities of a run, like instance ids.
  int32_t debrisSet = 0;
  int32_t constraints = 0;
  Quat constraintFrame{1.0f, 0.0f, 0.0f, 0.0f};  // the axes the position freeze flags refer to
  CollisionDetection collisionDetection = CollisionDetection::Discrete;

  static void Reflect(TypeBuilder<RigidBody>& t);

  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 AngularVelocity() const;  // degrees per second about each world axis
  void SetAngularVelocity(Vec3 degreesPerSecond);
  Vec3 WorldCenterOfMass() const;
  // The velocity of the body's material at a world point at the start of the last physics step.
  Vec3 PointVelocityBeforeStep(Vec3 worldPoint) const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `centre` (moved down by upwardsModifier, which lifts the push) with
  // force x (1 - distance / radius); nothing beyond the radius. A radius of 0 or less means no fall-off.
  void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // Sleep stops the body where it is (velocities zeroed) until something wakes it: an awake body
  // touching it, a move by code, a force, torque or non-zero velocity, a change of its shape, or
  // WakeUp. Kinematic bodies and those with canSleep off never sleep (a kinematic body left where it
  // is drops out of Bullet's step until it is moved again, but that is no sleep the game can see).
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  void SetConstraints(int32_t code) { constraints = code; }
  // Freeze flags whose position axes are `frame`'s axes (world space).
  void SetConstraints(int32_t code, Quat frame) {
    constraints = code;
    constraintFrame = frame;
  }

  // Engine side.
  btRigidBody* Handle() const { return body_.get(); }
  const std::vector<Collider*>& Colliders() const { return colliders_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnHierarchyChanged() override;

 private:
  friend class PhysicsWorld;
  friend class Joint;

  struct Applied {  // the field values the Bullet body was last set up with
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = false, isKinematic = false, canSleep = true;
    int32_t constraints = -1;
    Quat constraintFrame{1.0f, 0.0f, 0.0f, 0.0f};
    CollisionDetection collisionDetection = CollisionDetection::Discrete;
    int layer = -1;
    Vec3 gravity{0.0f};
    float dt = 0.0f;  // the step length drag was converted for
  };

  // Makes sure the Bullet body exists (a body added this frame is built by the next sync).
  bool EnsureBody() const;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<KinematicMotionState> motion_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> empty_;
  std::vector<Collider*> colliders_;  // solid colliders, in compound child order
  std::vector<Collider*> triggers_;   // trigger colliders that move with this body
  Applied applied_;
  bool inWorld_ = false;
  bool shapeDirty_ = false;        // queued for a rebuild of its Bullet shape
  bool compoundChildren_ = false;  // shape is the compound (else the single collider's own shape)
  int depth_ = 0;                  // ancestors of its object; parents write their pose back first
  uint64_t poseVersion_ = 0;       // transform version after our last write or read
  int64_t lastMovedStep_ = 0;      // kinematic: the world's step count when code last moved it
  Vec3 heldPosition_{0.0f};
  Quat heldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 pendingVelocity_{0.0f}, pendingAngular_{0.0f};
  Vec3 stepStartVelocity_{0.0f}, stepStartAngular_{0.0f};  // at the start of the last step (radians/s)
  bool hasPendingVelocity_ = false, hasPendingAngular_ = false;
  bool supportCheckQueued_ = false;
  int64_t supportCheckDue_ = 0, supportCheckLatest_ = 0;  // steps (see PhysicsWorld::CheckSupport)
  size_t registryIndex_ = SIZE_MAX;
  size_t writeIndex_ = SIZE_MAX;   // place in the world's write order
};

}  // namespace cw

CW_ENUM(cw::CollisionDetection, "Discrete", "Continuous", "ContinuousSpeculative")
