#include "engine/physics/ContactEvents.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

Vec3 PointVelocity(const RigidBody* body, const btVector3& point) {
  return body ? body->PointVelocityBeforeStep(FromBt(point)) : Vec3(0.0f);
}

}  // namespace

uint64_t ContactEvents::KeyOf(const Collider* a, const Collider* b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a->InstanceId())) << 32) |
         static_cast<uint32_t>(b->InstanceId());
}

void ContactEvents::Collect(PhysicsWorld& world) {
  world_ = &world;
  touches_.clear();
  btCollisionDispatcher* dispatcher = static_cast<btCollisionDispatcher*>(world.Bullet().getDispatcher());
  const int manifolds = dispatcher->getNumManifolds();
  // What each manifold's two objects are to us is kept by the manifold's place in Bullet's list,
  // which changes little from step to step, for as long as no body or collider changes.
  if (knownGeneration_ != world.PairGeneration()) {
    known_.clear();
    knownGeneration_ = world.PairGeneration();
  }
  if (known_.size() < static_cast<size_t>(manifolds)) known_.resize(static_cast<size_t>(manifolds));
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    Known& k = known_[static_cast<size_t>(i)];
    if (k.manifold != m || k.o0 != o0 || k.o1 != o1) k = Judge(world, m, o0, o1);
    if (k.kind == Known::kNone) continue;
    if (k.kind == Known::kOnePair) {
      // Every point of the manifold is the same pair. Its points are read only if the pair turns out
      // to be new: a pair that goes on touching needs none of them, and reading them all each step
      // was most of the cost of collecting.
      AddPair(k.key, k.a, k.b, kUnread, m);
      continue;
    }
    // A compound body's points tell its colliders apart by child index.
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      Collider* c0 = world.ColliderOf(o0, pt.m_index0);
      Collider* c1 = world.ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      Add(c0, c1, pt.getDistance(), m);
    }
  }
  // In key order, and for one key in the order the manifolds came (a pair's first manifold describes
  // it). Only the keys and places are sorted, which moves far less than sorting the touches.
  order_.clear();
  for (const Touch& t : touches_) order_.push_back({t.key, t.order});
  std::sort(order_.begin(), order_.end());
  // Several manifolds (compound children) may describe one pair: merge them.
  sorted_.clear();
  for (const auto& [key, at] : order_) {
    const Touch& t = touches_[at];
    if (!sorted_.empty() && sorted_.back().key == key) {
      sorted_.back().minDistance = std::min(MinDistance(sorted_.back()), MinDistance(t));
    } else {
      sorted_.push_back(t);
    }
  }
  touches_.swap(sorted_);

  next_.clear();
  size_t i = 0, j = 0;
  while (i < touches_.size() || j < open_.size()) {
    if (j == open_.size() || (i < touches_.size() && touches_[i].key < open_[j].key)) {
      const Touch& t = touches_[i++];
      const bool trigger = t.a->builtTrigger_ || t.b->builtTrigger_;
      if (MinDistance(t) > (trigger ? 0.0f : kBeginDistance)) continue;  // near, not yet touching
      Pair p{t.key, t.a, t.b, trigger};
      next_.push_back(p);
      Push(trigger ? Kind::TriggerEnter : Kind::CollisionBegin, p, &t, begins_);
    } else if (i == touches_.size() || open_[j].key < touches_[i].key) {
      const Pair& p = open_[j++];
      if (p.trigger) Push(Kind::TriggerExit, p, nullptr, exits_);
    } else {
      const Pair& p = open_[j++];
      const Touch& t = touches_[i++];
      next_.push_back(p);
      if (p.trigger) Push(Kind::TriggerStay, p, &t, stays_);
    }
  }
  open_.swap(next_);
  for (auto* list : {&exits_, &begins_, &stays_}) {
    for (Event& e : *list) events_.push_back(std::move(e));
    list->clear();
  }
}

ContactEvents::Known ContactEvents::Judge(const PhysicsWorld& world, const btPersistentManifold* m,
                                         const btCollisionObject* o0, const btCollisionObject* o1) {
  Known k;
  k.manifold = m;
  k.o0 = o0;
  k.o1 = o1;
  if (!world.PairAllowed(o0, o1)) return k;
  if (world.IsCompound(o0) || world.IsCompound(o1)) {
    k.kind = Known::kPerPoint;
    return k;
  }
  Collider* c0 = world.ColliderOf(o0, -1);
  Collider* c1 = world.ColliderOf(o1, -1);
  if (!c0 || !c1 || c0 == c1) return k;
  const bool swap = c0->InstanceId() > c1->InstanceId();
  k.a = swap ? c1 : c0;
  k.b = swap ? c0 : c1;
  k.key = KeyOf(k.a, k.b);
  k.kind = Known::kOnePair;
  return k;
}

void ContactEvents::Add(Collider* c0, Collider* c1, float distance, const btPersistentManifold* m) {
  const bool swap = c0->InstanceId() > c1->InstanceId();
  Collider* a = swap ? c1 : c0;
  Collider* b = swap ? c0 : c1;
  AddPair(KeyOf(a, b), a, b, distance, m);
}

void ContactEvents::AddPair(uint64_t key, Collider* a, Collider* b, float distance, const btPersistentManifold* m) {
  if (!touches_.empty() && touches_.back().a == a && touches_.back().b == b) {
    Touch& t = touches_.back();
    t.minDistance = std::min(MinDistance(t), distance == kUnread ? MinDistance({0, a, b, kUnread, 0, m}) : distance);
  } else {
    touches_.push_back({key, a, b, distance, static_cast<uint32_t>(touches_.size()), m});
  }
}

float ContactEvents::MinDistance(const Touch& t) {
  if (t.minDistance != kUnread) return t.minDistance;
  const btPersistentManifold* m = t.manifold;
  float d = m->getContactPoint(0).getDistance();
  for (int k = 1; k < m->getNumContacts(); ++k) d = std::min(d, m->getContactPoint(k).getDistance());
  return d;
}

void ContactEvents::Push(Kind kind, const Pair& p, const Touch* t, std::vector<Event>& out) {
  Event e;
  e.kind = kind;
  e.a = p.a;
  e.b = p.b;
  if (t && kind == Kind::CollisionBegin) Describe(*t, e);
  out.push_back(std::move(e));
}

void ContactEvents::Describe(const Touch& t, Event& e) const {
  // The pair's points in its first manifold (for a compound body, those of the pair's own child).
  const btPersistentManifold* m = t.manifold;
  const btCollisionObject* o0 = m->getBody0();
  const btCollisionObject* o1 = m->getBody1();
  for (int k = 0; k < m->getNumContacts() && e.points < kMaxPoints; ++k) {
    const btManifoldPoint& pt = m->getContactPoint(k);
    const Collider* c0 = world_->ColliderOf(o0, pt.m_index0);
    const Collider* c1 = world_->ColliderOf(o1, pt.m_index1);
    if (!((c0 == t.a && c1 == t.b) || (c0 == t.b && c1 == t.a))) continue;
    const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
    if (e.points == 0) {
      e.relativeVelocity = PointVelocity(t.b->AttachedBody(), mid) - PointVelocity(t.a->AttachedBody(), mid);
    }
    e.point[e.points++] = FromBt(mid);
  }
}

void ContactEvents::Forget(const Collider* c) {
  open_.erase(std::remove_if(open_.begin(), open_.end(), [c](const Pair& p) { return p.a == c || p.b == c; }),
              open_.end());
}

bool ContactEvents::Touching(const Collider* a, const Collider* b) const {
  if (!a || !b) return false;
  const uint64_t key = a->InstanceId() < b->InstanceId() ? KeyOf(a, b) : KeyOf(b, a);
  auto it = std::lower_bound(open_.begin(), open_.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
  return it != open_.end() && it->key == key;
}

void ContactEvents::Deliver() {
  if (events_.empty()) return;
  // Callbacks may run steps of their own (tools) and so add events; those wait for the next delivery.
  delivering_.swap(events_);
  for (const Event& e : delivering_) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) continue;
    DeliverSide(e, *a, *b, false);
    a = e.a.Get();
    b = e.b.Get();
    if (!a || !b) continue;
    DeliverSide(e, *b, *a, true);
  }
  delivering_.clear();
}

void ContactEvents::DeliverSide(const Event& e, Collider& self, Collider& other, bool flip) {
  SceneObject* first = self.Owner();
  RigidBody* body = self.AttachedBody();
  SceneObject* second = body && body->Owner() != first ? body->Owner() : nullptr;
  Collision collision;
  if (e.kind == Kind::CollisionBegin) {
    collision.collider = &other;
    collision.other = other.Owner();
    collision.otherBody = other.AttachedBody();
    collision.relativeVelocity = flip ? -e.relativeVelocity : e.relativeVelocity;
    collision.contactPoints.assign(e.point.begin(), e.point.begin() + e.points);
  }
  for (SceneObject* o : {first, second}) {
    if (!o) continue;
    // By index: a callback may add components to this object.
    for (size_t i = 0; i < o->Components().size(); ++i) {
      Component* c = o->Components()[i].get();
      if (!c->IsActiveAndEnabled()) continue;
      switch (e.kind) {
        case Kind::CollisionBegin:
          c->OnCollisionBegin(collision);
          break;
        case Kind::TriggerEnter:
          c->OnTriggerEnter(other);
          break;
        case Kind::TriggerStay:
          c->OnTriggerStay(other);
          break;
        case Kind::TriggerExit:
          c->OnTriggerExit(other);
          break;
      }
    }
  }
}

}  // namespace cw
