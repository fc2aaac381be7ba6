/*
 * Runs ray, sphere and box queries through Bullet and maps what it hits back to colliders. A query
 * first rejects bad arguments, then calls SyncFor so pending moves and edits reach Bullet, and
 * only then tests; testing before the sync would use stale poses. The callbacks' needsCollision
 * drops whole objects early, while Accepts decides per collider. The volume queries share Overlap,
 * which tests a temporary probe that is never added to the world.
 */
#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletMath.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

// Caps the ray, so an infinite maxDistance still gives a finite end point to scale the hit
// fraction by.
constexpr float kFarthest = 1e6f;

// The layer is that of the collider's own object, not its body's. ColliderOf gives null for a body
// without colliders, hence the first test.
bool Accepts(const Collider* c, LayerMask mask, bool includeTriggers) {
  return c && c->Owner() && mask.Contains(c->Owner()->layer) && (includeTriggers || !c->isTrigger) &&
         !c->IsDestroying();
}

struct NearestRay : btCollisionWorld::RayResultCallback {
  NearestRay(const PhysicsWorld& w, LayerMask mask, bool triggers) : world(w), mask(mask), triggers(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex2() == 0) return false;
    if (!triggers && PhysicsWorld::IsTrigger(o)) return false;
    return true;  // bodies: their parts may sit on other layers, so each hit is checked below
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet puts the child's number in m_triangleIndex. On a body with a
    // single plain shape ColliderOf ignores the index.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = world.ColliderOf(r.m_collisionObject, child);
    // Returning the unchanged fraction leaves the ray at its present length, so a rejected
    // collider does not hide an accepted one behind it.
    if (!Accepts(c, mask, triggers) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    collider = c;
    return r.m_hitFraction;
  }

  const PhysicsWorld& world;
  LayerMask mask;
  bool triggers;
  Collider* collider = nullptr;
  btVector3 normal{0, 0, 0};
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  Overlaps(const PhysicsWorld& w, const btCollisionObject* probe, LayerMask mask, bool triggers, bool firstOnly)
      : world(w), probe(probe), mask(mask), triggers(triggers), firstOnly(firstOnly) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // One accepted collider settles a yes-or-no query, so the remaining objects are skipped.
    if (firstOnly && !found.empty()) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == probe || o->getUserIndex2() == 0) return false;
    return triggers || !PhysicsWorld::IsTrigger(o);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are close but still apart; zero distance counts as touching.
    if (cp.getDistance() > 0.0f) return 0;
    // Bullet may pass the probe as either object of the pair, so the other side and its child
    // index are picked together.
    const bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = world.ColliderOf(other, probeFirst ? index1 : index0);
    // Drops only consecutive repeats: contacts on A, A, B, A store A, B, A, and Overlap removes
    // the last A.
    if (Accepts(c, mask, triggers) && (found.empty() || found.back() != c)) found.push_back(c);
    return 0;
  }

  const PhysicsWorld& world;
  const btCollisionObject* probe;
  LayerMask mask;
  bool triggers;
  bool firstOnly;
  std::vector<Collider*> found;
};

std::vector<Collider*> Overlap(btCollisionShape& shape, Vec3 centre, Quat rotation, LayerMask mask, bool triggers,
                               bool firstOnly) {
  PhysicsWorld* w = PhysicsWorld::Get();
  if (!w || mask.value == 0) return {};
  w->SyncFor(mask);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(ToBt(centre, glm::normalize(rotation)));
  Overlaps cb(*w, &probe, mask, triggers, firstOnly);
  w->Bullet().contactTest(&probe, cb);
  std::vector<Collider*> out = std::move(cb.found);
  // Sorting puts repeats side by side, which std::unique needs to remove them all.
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      bool includeTriggers) {
  hit = RaycastHit{};
  PhysicsWorld* w = PhysicsWorld::Get();
  const float len = glm::length(direction);
  // The negated comparisons also reject NaN, which would pass a plain "len <= 1e-12f" test. On any
  // failure hit keeps its default values.
  if (!w || mask.value == 0 || !(len > 1e-12f) || !Finite(origin) || !Finite(direction) || !(maxDistance > 0.0f)) {
    return false;
  }
  w->SyncFor(mask);
  const float reach = std::min(maxDistance, kFarthest);
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
  NearestRay cb(*w, mask, includeTriggers);
  w->Bullet().rayTest(from, to, cb);
  if (!cb.collider) return false;
  // The fraction is of the capped ray, not of maxDistance: with a reach of 50, a fraction of 0.2
  // gives a distance of 10.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.point = origin + dir * hit.distance;
  hit.normal = SafeNormalize(FromBt(cb.normal));
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->AttachedBody();
  hit.object = cb.collider->Owner();
  return true;
}

bool Physics::CheckSphere(Vec3 centre, float radius, LayerMask mask, bool includeTriggers) {
  if (!Finite(centre) || !std::isfinite(radius)) return false;
  // A negative radius counts by its size, and zero becomes a tiny sphere, so the query then acts
  // as a point test.
  btSphereShape shape(std::max(std::fabs(radius), 1e-4f));
  return !Overlap(shape, centre, kIdentity, mask, includeTriggers, true).empty();
}

std::vector<Collider*> Physics::OverlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation, LayerMask mask,
                                           bool includeTriggers) {
  if (!Finite(centre) || !Finite(halfExtents)) return {};
  const Vec3 half = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
  btBoxShape shape(ToBt(half));
  const float smallest = std::min({half.x, half.y, half.z});
  // Bullet's default margin is 0.04, a tenth of 0.4. A thinner box takes a tenth of its smallest
  // half extent, so 0.1 gives 0.01 and the margin stays well inside the box.
  if (smallest < 0.4f) shape.setMargin(smallest * 0.1f);
  return Overlap(shape, centre, rotation, mask, includeTriggers, false);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, LayerMask mask, bool includeTriggers) {
  if (!Finite(centre) || !std::isfinite(radius)) return {};
  btSphereShape shape(std::max(std::fabs(radius), 1e-4f));
  return Overlap(shape, centre, kIdentity, mask, includeTriggers, false);
}

}  // namespace cw
