// The contact and trigger events of the physics steps.
//
// After each step Collect reads Bullet's contact manifolds and finds every pair of colliders that
// touches, then compares that set with the step before:
//  - two solid colliders (at least one with a rigid body, kinematic included) that start touching give
//    one OnCollisionBegin on each side; nothing more while they keep touching;
//  - a trigger and a collider that start to overlap give OnTriggerEnter on that step, OnTriggerStay on
//    every later step while they overlap, and OnTriggerExit on the first step they no longer do. The
//    collider may be solid (with a body or not) or another trigger, as long as one of two triggers
//    moves with a rigid body (a sensor carried by a kinematic body passing through a checkpoint volume).
// A pair starts when its closest points are within kBeginDistance (solid) or overlap (trigger), and
// lasts while Bullet keeps any contact point for it (about 0.02 apart); the gap keeps resting bodies
// from beginning again and again.
//
// Each event goes to the active, enabled components on the collider's object and, where it differs,
// on its rigid body's object, first for the side with the older collider, then the other. Events of a
// step are delivered in a fixed order (pairs sorted by the colliders' instance ids, exits, then
// begins and enters, then stays) after the step. A callback may destroy, disable or re-parent either
// side: later events skip components that are no longer active and enabled, and colliders that are gone.
//
// A collider that is disabled, deactivated or destroyed while touching or inside a trigger leaves its
// pairs silently: no OnTriggerExit is sent for it, on either side. When it comes back while still
// overlapping, the pair enters again.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

class btPersistentManifold;
class btCollisionObject;

namespace cw {

class Collider;
class PhysicsWorld;

class ContactEvents {
 public:
  static constexpr float kBeginDistance = 0.01f;
  static constexpr int kMaxPoints = 4;

  void Collect(PhysicsWorld& world);
  void Deliver();
  // Drops every pair of `collider` (it is being removed from the world).
  void Forget(const Collider* collider);

  // Pairs touching or overlapping after the last step, and events waiting for delivery.
  size_t OpenPairs() const { return open_.size(); }
  size_t PendingEvents() const { return events_.size(); }
  // Whether the two colliders touch or overlap as of the last step.
  bool Touching(const Collider* a, const Collider* b) const;

 private:
  enum class Kind : uint8_t { CollisionBegin, TriggerEnter, TriggerStay, TriggerExit };
  struct Pair {
    uint64_t key;
    Collider* a;  // the collider with the lower instance id
    Collider* b;
    bool trigger;
  };
  // A touching pair found in the manifolds; the details are read back only for pairs that begin.
  struct Touch {
    uint64_t key;
    Collider* a;
    Collider* b;
    float minDistance;  // kUnread until read from the manifold (only pairs that may begin need it)
    uint32_t order;     // place among the touches as found
    const btPersistentManifold* manifold;  // the first manifold that holds the pair
  };
  // A touch's distance not read yet (no contact point is ever this far apart).
  static constexpr float kUnread = 3.0e38f;
  struct Event {
    Kind kind;
    Ref<Collider> a, b;
    Vec3 relativeVelocity{0.0f};
    int points = 0;
    std::array<Vec3, kMaxPoints> point{};
  };

  // What a manifold's pair of objects is to the events, judged once per manifold.
  struct Known {
    enum Kind : uint8_t { kNone, kOnePair, kPerPoint };  // no events / one pair of colliders / by child
    const btPersistentManifold* manifold = nullptr;
    const btCollisionObject* o0 = nullptr;
    const btCollisionObject* o1 = nullptr;
    Collider* a = nullptr;  // kOnePair: the pair, lower instance id first
    Collider* b = nullptr;
    uint64_t key = 0;
    Kind kind = kNone;
  };

  static uint64_t KeyOf(const Collider* a, const Collider* b);
  static Known Judge(const PhysicsWorld& world, const btPersistentManifold* m, const btCollisionObject* o0,
                     const btCollisionObject* o1);
  void Add(Collider* c0, Collider* c1, float distance, const btPersistentManifold* m);
  void AddPair(uint64_t key, Collider* a, Collider* b, float distance, const btPersistentManifold* m);
  // The least distance of a touch's points, read from its manifold when not yet known.
  static float MinDistance(const Touch& t);
  void Push(Kind kind, const Pair& p, const Touch* t, std::vector<Event>& out);
  void Describe(const Touch& t, Event& e) const;
  void DeliverSide(const Event& e, Collider& self, Collider& other, bool flip);

  PhysicsWorld* world_ = nullptr;
  std::vector<Known> known_;  // by manifold index
  uint64_t knownGeneration_ = 0;
  std::vector<Touch> touches_, sorted_;
  std::vector<std::pair<uint64_t, uint32_t>> order_;  // key and place of each touch, to sort
  std::vector<Pair> open_, next_;
  std::vector<Event> exits_, begins_, stays_;
  std::vector<Event> events_, delivering_;
};

}  // namespace cw
