#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/ContentErrors.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/colliders/HullShape.h"
#include "engine/physics/ContactEvents.h"
#include "engine/physics/joints/Joint.h"
#include "engine/physics/bodies/KinematicMotionState.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
// Colliders never shrink below this scale, so an object tweened to zero keeps a valid shape.
constexpr float kMinScale = 1e-4f;

btScalar MinFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return btMin(a->getFriction(), b->getFriction());
}
btScalar MaxRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return btMax(a->getRestitution(), b->getRestitution());
}

// Wakes every sleeping dynamic body whose bounds meet a box.
struct Waker : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (rb && !rb->isStaticOrKinematicObject() && !rb->isActive()) rb->activate(true);
    return true;
  }
};

// Collects the sleeping dynamic bodies whose bounds meet a box.
struct SleeperFinder : btBroadphaseAabbCallback {
  std::vector<btRigidBody*> found;
  bool process(const btBroadphaseProxy* proxy) override {
    btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (rb && !rb->isStaticOrKinematicObject() && !rb->isActive()) found.push_back(rb);
    return true;
  }
};

// A ray down from a body (against gravity's pull) that stops at the first solid object other than
// the body itself.
struct SupportRay : btCollisionWorld::ClosestRayResultCallback {
  SupportRay(const PhysicsWorld& world, const btCollisionObject* self, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), world_(world), self_(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != self_ && !PhysicsWorld::IsTrigger(other) && world_.PairAllowed(self_, other);
  }

 private:
  const PhysicsWorld& world_;
  const btCollisionObject* self_;
};

class LayerFilter : public btOverlapFilterCallback {
 public:
  explicit LayerFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return world_.PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const PhysicsWorld& world_;
};

// The dispatcher knows its world, so the near callback can ask it about a pair.
struct WorldDispatcher : btCollisionDispatcher {
  WorldDispatcher(btCollisionConfiguration* config, const PhysicsWorld* world) : btCollisionDispatcher(config), world(world) {}
  const PhysicsWorld* world;
};

// Bullet's world but for one thing: before collision detection Bullet damps every dynamic body's
// velocity and predicts its next pose, asleep or not. A sleeping body standing still (Bullet zeroes a
// sleeper's velocity every step) keeps zero through the damping, and its predicted pose is read only
// where its bounds are taken again with it (Bullet widens a body's bounds by where it is heading), so
// such a body is passed over and marked; the few places that take a marked body's bounds have the
// prediction made first (Freshen), exactly as Bullet would have made it. Every other body goes
// through Bullet's own two calls. Predicting the hundreds of sleeping wall pieces of a level was the
// step's largest single cost while little moved.
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  static constexpr int kPredictionSkipped = 1;  // btCollisionObject's third user index

  // Makes the prediction a marked body missed: from the same pose, at rest, over the last step's time.
  void Freshen(btCollisionObject* o) const {
    btRigidBody* body = btRigidBody::upcast(o);
    if (!body || body->getUserIndex3() != kPredictionSkipped) return;
    body->setUserIndex3(0);
    const btVector3 v = body->getLinearVelocity(), w = body->getAngularVelocity();
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->predictIntegratedTransform(lastStep_, body->getInterpolationWorldTransform());
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
  }

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    lastStep_ = timeStep;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject()) continue;
      if (body->getActivationState() == ISLAND_SLEEPING && body->getLinearVelocity().isZero() &&
          body->getAngularVelocity().isZero()) {
        if (body->getUserIndex3() != kPredictionSkipped) body->setUserIndex3(kPredictionSkipped);
        continue;
      }
      body->setUserIndex3(0);
      body->applyDamping(timeStep);
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }

 private:
  btScalar lastStep_ = 0;
};

// Code that sets a body's predicted pose itself makes it current.
void SetInterpolation(btRigidBody& body, const btTransform& pose) {
  body.setInterpolationWorldTransform(pose);
  body.setUserIndex3(0);
}

Vec3 ClampScale(Vec3 s) {
  auto one = [](float v) { return std::fabs(v) < kMinScale ? (v < 0 ? -kMinScale : kMinScale) : v; };
  return Vec3(one(s.x), one(s.y), one(s.z));
}

bool Differs(Vec3 a, Vec3 b, float eps) { return glm::any(glm::greaterThan(glm::abs(a - b), Vec3(eps))); }
bool Differs(Quat a, Quat b, float eps) { return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) > eps; }

// Bullet damps as v *= (1 - d)^dt; our drag is v *= 1 / (1 + drag * dt) per step.
float BulletDamping(float drag, float dt) {
  if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
  const float keep = 1.0f / (1.0f + drag * dt);
  return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

int DepthOf(const SceneObject* o) {
  int d = 0;
  for (const SceneObject* p = o->Parent(); p; p = p->Parent()) ++d;
  return d;
}


bool IsIdentity(const Quat& q) { return std::fabs(std::fabs(q.w) - 1.0f) < 1e-6f; }

// Bullet's linear factor is per world axis: a world axis is held by it only where a frozen axis of
// the frame lies along it; every other motion is put back after the step (HoldFrozenAxes).
Vec3 FreeWorldAxes(int32_t f, const Quat& frame) {
  const bool frozen[3] = {(f & FreezeFlags::kPositionX) != 0, (f & FreezeFlags::kPositionY) != 0,
                          (f & FreezeFlags::kPositionZ) != 0};
  if (IsIdentity(frame)) return Vec3(frozen[0] ? 0 : 1, frozen[1] ? 0 : 1, frozen[2] ? 0 : 1);
  Vec3 factor(1.0f);
  for (int axis = 0; axis < 3; ++axis) {
    if (!frozen[axis]) continue;
    Vec3 unit(0.0f);
    unit[axis] = 1.0f;
    const Vec3 d = frame * unit;
    for (int w = 0; w < 3; ++w) {
      if (std::fabs(d[w]) > 0.99999f) factor[w] = 0.0f;
    }
  }
  return factor;
}

// Puts position `o` back on the held value along every frozen axis of `frame` and removes the velocity
// `v` along them.
void HoldFrozenAxes(int32_t f, const Quat& frame, const Vec3& held, Vec3& o, Vec3& v) {
  if (IsIdentity(frame)) {  // world axes: the free ones are left exactly as the step made them
    if (f & FreezeFlags::kPositionX) o.x = held.x, v.x = 0.0f;
    if (f & FreezeFlags::kPositionY) o.y = held.y, v.y = 0.0f;
    if (f & FreezeFlags::kPositionZ) o.z = held.z, v.z = 0.0f;
    return;
  }
  const Quat back = glm::inverse(frame);
  Vec3 offset = back * (o - held);
  Vec3 local = back * v;
  if (f & FreezeFlags::kPositionX) offset.x = 0.0f, local.x = 0.0f;
  if (f & FreezeFlags::kPositionY) offset.y = 0.0f, local.y = 0.0f;
  if (f & FreezeFlags::kPositionZ) offset.z = 0.0f, local.z = 0.0f;
  o = held + frame * offset;
  v = frame * local;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
  gCalculateCombinedFrictionCallback = &MinFriction;
  gCalculateCombinedRestitutionCallback = &MaxRestitution;
  // Bullet fills its pools of contact manifolds and pair algorithms up front (4096 of each by
  // default, 4.3 MiB resident); the busiest level meets about 820 manifolds and 1,500 pairs, and past a
  // pool Bullet takes what it needs from the heap, so the pools are sized to the game.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 2048;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<WorldDispatcher>(config_.get(), this);
  dispatcher_->setNearCallback(&PhysicsWorld::NearCallback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<LayerFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Static objects keep their bounds until we move them (Sync updates them then).
  world_->setForceUpdateAllAabbs(false);
  events_ = std::make_unique<ContactEvents>();
  matrix_.fill(0xFFFFFFFFu);
  PhysicsSettings defaults;
  for (auto [a, b] : defaults.ignore) SetLayerCollision(a, b, false);
  SetGravity(defaults.gravity);
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the world; whatever is still registered lets go of Bullet here.
  for (Collider* c : colliders_) c->Owner()->transform.Unwatch(*c);
  for (RigidBody* b : bodies_) b->Owner()->transform.Unwatch(*b);
  for (Joint* j : joints_) {
    j->ReleaseConstraint(*world_);
    j->world_ = nullptr;
    j->registryIndex_ = SIZE_MAX;
  }
  for (Collider* c : colliders_) {
    RemoveColliderObject(*c);
    c->world_ = nullptr;
    c->body_ = nullptr;
    c->registryIndex_ = SIZE_MAX;
  }
  for (RigidBody* b : bodies_) {
    RemoveBodyFromBullet(*b);
    b->body_.reset();
    b->world_ = nullptr;
    b->registryIndex_ = SIZE_MAX;
  }
  world_.reset();
}

PhysicsWorld* PhysicsWorld::Get() {
  World* w = World::Current();
  if (!w) return nullptr;
  if (auto* p = w->GetSystem<PhysicsWorld>()) return p;
  auto* p = w->AddSystem(std::make_unique<PhysicsWorld>());
  p->LoadSettings("Settings/Physics");
  return p;
}

void PhysicsWorld::LoadSettings(const std::string& path) {
  if (Assets::KindOf(path).empty()) {
    // Missing file: defaults. A file that does not parse is still loaded once so its error is reported.
    Assets::Load<PhysicsSettings>(path);
    return;
  }
  auto s = Assets::Load<PhysicsSettings>(path);
  if (!s) {
    ContentErrors::Report(Assets::Root() + "/" + path + ".json", "kind", "expected \"physics_settings\"");
    return;
  }
  matrix_.fill(0xFFFFFFFFu);
  ++pairGeneration_;
  for (auto [a, b] : s->ignore) SetLayerCollision(a, b, false);
  SetGravity(s->gravity);
}

void PhysicsWorld::SetGravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));  // bodies take it at the next sync
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  ++pairGeneration_;
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (collide) {
    matrix_[a] |= 1u << b;
    matrix_[b] |= 1u << a;
  } else {
    matrix_[a] &= ~(1u << b);
    matrix_[b] &= ~(1u << a);
  }
  // Pairs already found are kept or dropped by the new matrix from the next step.
  if (world_) {
    for (RigidBody* body : bodies_) {
      if (body->inWorld_) Refilter(body->body_.get());
    }
    for (Collider* c : colliders_) {
      if (c->object_) Refilter(c->object_.get());
    }
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (matrix_[a] >> b) & 1u;
}

bool PhysicsWorld::IsTrigger(const btCollisionObject* o) {
  return o && o->getUserIndex2() == kKindCollider && static_cast<const Collider*>(o->getUserPointer())->builtTrigger_;
}

bool PhysicsWorld::IsCompound(const btCollisionObject* o) {
  return o && o->getUserIndex2() == kKindBody && static_cast<const RigidBody*>(o->getUserPointer())->compoundChildren_;
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex2() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex2() != kKindBody) return nullptr;
  const auto* b = static_cast<const RigidBody*>(o->getUserPointer());
  if (b->colliders_.empty()) return nullptr;
  if (!b->compoundChildren_) return b->colliders_[0];
  if (childIndex >= 0 && childIndex < static_cast<int>(b->colliders_.size())) return b->colliders_[childIndex];
  return b->colliders_[0];
}

RigidBody* PhysicsWorld::BodyOf(const btCollisionObject* o) const {
  if (!o) return nullptr;
  if (o->getUserIndex2() == kKindBody) return static_cast<RigidBody*>(o->getUserPointer());
  if (o->getUserIndex2() == kKindCollider) return static_cast<const Collider*>(o->getUserPointer())->body_;
  return nullptr;
}

bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) const {
  if (!a || !b || a->getUserIndex2() == 0 || b->getUserIndex2() == 0) return false;
  if (!LayersCollide(a->getUserIndex(), b->getUserIndex())) return false;
  const bool ta = IsTrigger(a), tb = IsTrigger(b);
  RigidBody* ba = BodyOf(a);
  RigidBody* bb = BodyOf(b);
  if (ba && ba == bb) return false;                // a body's own triggers and parts
  if (ba && bb && ba->debrisSet > 0 && bb->debrisSet > 0 && ba->debrisSet != bb->debrisSet) return false;
  if (ta && tb && !ba && !bb) return false;        // two triggers meet only when one moves with a body
  if (!ba && !bb && !ta && !tb) return false;      // two static colliders never meet
  return true;
}

// ---- registration --------------------------------------------------------------------------------

void PhysicsWorld::Add(Collider* c) {
  ++pairGeneration_;
  if (c->registryIndex_ != SIZE_MAX) return;
  c->world_ = this;
  c->registryIndex_ = colliders_.size();
  colliders_.push_back(c);
  c->shapeStale_ = true;
  c->poseVersion_ = 0;
  c->scaleVersion_ = 0;
  c->watcherKind = kKindCollider;
  Watch(*c->Owner(), *c);
  MarkAttachDirty(c);
}

void PhysicsWorld::Remove(Collider* c) {
  ++pairGeneration_;
  if (c->registryIndex_ == SIZE_MAX || c->world_ != this) return;
  const size_t i = c->registryIndex_;
  colliders_[i] = colliders_.back();
  colliders_[i]->registryIndex_ = i;
  colliders_.pop_back();
  c->registryIndex_ = SIZE_MAX;
  if (c->attachDirty_) {
    dirtyColliders_.erase(std::remove(dirtyColliders_.begin(), dirtyColliders_.end(), c), dirtyColliders_.end());
    c->attachDirty_ = false;
  }
  events_->Forget(c);
  DetachFromBody(*c);
  RemoveColliderObject(*c);
  c->shape_.reset();
  c->body_ = nullptr;
  c->Owner()->transform.Unwatch(*c);
}

void PhysicsWorld::Add(RigidBody* b) {
  ++pairGeneration_;
  if (b->registryIndex_ != SIZE_MAX) return;
  b->world_ = this;
  b->registryIndex_ = bodies_.size();
  bodies_.push_back(b);
  b->applied_ = {};
  b->poseVersion_ = 0;
  b->watcherKind = kKindBody;
  Watch(*b->Owner(), *b);
  MarkBodyDirty(b);
  structureDirty_ = true;
  // Colliders on its object and below now belong to it (unless a nearer body holds them).
  for (Collider* c : b->Owner()->GetComponentsInChildren<Collider>(true)) {
    if (c->registryIndex_ != SIZE_MAX) MarkAttachDirty(c);
  }
}

void PhysicsWorld::Remove(RigidBody* b) {
  ++pairGeneration_;
  if (b->registryIndex_ == SIZE_MAX || b->world_ != this) return;
  const size_t i = b->registryIndex_;
  bodies_[i] = bodies_.back();
  bodies_[i]->registryIndex_ = i;
  bodies_.pop_back();
  b->registryIndex_ = SIZE_MAX;
  if (b->shapeDirty_) {
    dirtyBodies_.erase(std::remove(dirtyBodies_.begin(), dirtyBodies_.end(), b), dirtyBodies_.end());
    b->shapeDirty_ = false;
  }
  // Its place in the write order is emptied, not erased: erasing one body at a time was quadratic
  // when a level was cleared.
  if (b->writeIndex_ < writeOrder_.size() && writeOrder_[b->writeIndex_] == b) {
    writeOrder_[b->writeIndex_] = nullptr;
    ++writeOrderHoles_;
  }
  b->writeIndex_ = SIZE_MAX;
  if (b->supportCheckQueued_) {
    supportChecks_.erase(std::remove(supportChecks_.begin(), supportChecks_.end(), b), supportChecks_.end());
    b->supportCheckQueued_ = false;
  }
  DropJointsOf(b);
  for (Collider* c : b->colliders_) {
    c->body_ = nullptr;
    MarkAttachDirty(c);
  }
  for (Collider* c : b->triggers_) {
    c->body_ = nullptr;
    MarkAttachDirty(c);
  }
  b->colliders_.clear();
  b->triggers_.clear();
  RemoveBodyFromBullet(*b);
  b->body_.reset();
  b->motion_.reset();
  b->compound_.reset();
  b->compoundChildren_ = false;
  b->Owner()->transform.Unwatch(*b);
}

void PhysicsWorld::Watch(SceneObject& o, MoveWatcher& watcher) {
  o.transform.Watch(moveLog_, watcher);
  moveLog_.Note(o.transform);  // its pose is taken at the next sync
}

void PhysicsWorld::Add(Joint* j) {
  if (j->registryIndex_ != SIZE_MAX) return;
  j->world_ = this;
  j->registryIndex_ = joints_.size();
  joints_.push_back(j);
}

void PhysicsWorld::Remove(Joint* j) {
  if (j->registryIndex_ == SIZE_MAX || j->world_ != this) return;
  j->ReleaseConstraint(*world_);
  const size_t i = j->registryIndex_;
  joints_[i] = joints_.back();
  joints_[i]->registryIndex_ = i;
  joints_.pop_back();
  j->registryIndex_ = SIZE_MAX;
}

void PhysicsWorld::MarkAttachDirty(Collider* c) {
  if (c->attachDirty_) return;
  c->attachDirty_ = true;
  dirtyColliders_.push_back(c);
}

void PhysicsWorld::MarkBodyDirty(RigidBody* b) {
  if (b->shapeDirty_ || b->registryIndex_ == SIZE_MAX) return;
  b->shapeDirty_ = true;
  dirtyBodies_.push_back(b);
}

RigidBody* PhysicsWorld::FindBody(const Collider& c) const {
  for (const SceneObject* o = c.Owner(); o; o = o->Parent()) {
    for (const auto& comp : o->Components()) {
      auto* b = dynamic_cast<RigidBody*>(comp.get());
      if (b && b->registryIndex_ != SIZE_MAX && !b->IsDestroying()) return b;
    }
  }
  return nullptr;
}

// ---- shapes and Bullet objects -------------------------------------------------------------------

bool PhysicsWorld::EnsureShape(Collider& c, bool dynamic) {
  if (c.shape_ && !c.shapeStale_ && c.builtDynamic_ == dynamic) return true;
  const Vec3 scale = ClampScale(c.Owner()->transform.LossyScale());
  c.shape_ = c.BuildShape(scale, dynamic);
  // Record the parameters built with, so the next sync does not take them for a change and rebuild
  // (and wake) the body a second time.
  (void)c.ShapeChanged();
  c.builtScale_ = scale;
  c.bakedScale_ = scale;
  c.builtDynamic_ = dynamic;
  c.shapeStale_ = false;
  c.scaleVersion_ = c.Owner()->transform.Version();
  return c.shape_ != nullptr;
}

void PhysicsWorld::RefreshProxy(btCollisionObject* o) {
  if (!o || !o->getBroadphaseHandle()) return;
  broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher_.get());
  static_cast<StepWorld&>(*world_).Freshen(o);
  world_->updateSingleAabb(o);
}

void PhysicsWorld::WakeAround(const btCollisionObject* o) {
  if (!o || !o->getCollisionShape() || !o->getBroadphaseHandle()) return;
  // Bullet only wakes bodies that something active touches: a static collider that moves or goes,
  // or a body that goes, must wake what rested on it.
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  Waker waker;
  broadphase_->aabbTest(lo - margin, hi + margin, waker);
}

void PhysicsWorld::Refilter(btCollisionObject* o) {
  ++pairGeneration_;
  if (!o || !o->getBroadphaseHandle()) return;
  // The broadphase asks the filter only about new pairs: a fresh proxy has all of its pairs judged again.
  if (btRigidBody* rb = btRigidBody::upcast(o)) {
    const btVector3 g = rb->getGravity();
    world_->removeRigidBody(rb);
    world_->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb->setGravity(g);
    rb->activate();
  } else {
    world_->removeCollisionObject(o);
    world_->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
  static_cast<StepWorld&>(*world_).Freshen(o);
  world_->updateSingleAabb(o);
}

void PhysicsWorld::RemoveColliderObject(Collider& c) {
  ++pairGeneration_;
  if (!c.object_) return;
  if (!c.builtTrigger_) {
    QueueSupportChecks(c.object_.get());
  }
  if (c.object_->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) --triggerObjects_;
  world_->removeCollisionObject(c.object_.get());
  c.object_.reset();
}

void PhysicsWorld::QueueSupportChecks(const btCollisionObject* o) {
  if (!o || !o->getCollisionShape() || !o->getBroadphaseHandle()) return;
  // A static collider that goes is often replaced soon after (a track cut in two, a mesh rebuilt):
  // what slept on it is judged once no static collider near it has come or gone for a while, so a
  // wall beside a cut, or far from it along the same track, stays asleep.
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  SleeperFinder finder;
  broadphase_->aabbTest(lo - margin, hi + margin, finder);
  for (btRigidBody* rb : finder.found) {
    RigidBody* b = BodyOf(rb);
    if (!b) continue;
    if (!b->supportCheckQueued_) {
      b->supportCheckQueued_ = true;
      b->supportCheckLatest_ = steps_ + kSupportLatestSteps;
      supportChecks_.push_back(b);
    }
    b->supportCheckDue_ = steps_ + kSupportQuietSteps;
  }
}

void PhysicsWorld::PostponeSupportChecks(const btCollisionObject* o) {
  if (supportChecks_.empty() || !o->getCollisionShape()) return;
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  for (RigidBody* b : supportChecks_) {
    btVector3 blo, bhi;
    b->body_->getAabb(blo, bhi);
    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->supportCheckDue_ = steps_ + kSupportQuietSteps;
  }
}

bool PhysicsWorld::Supported(const btRigidBody& body, const btVector3& up) const {
  // Rays from the middle and from near the corners of the body's bounds, down to a little below them:
  // anything solid under any of them holds the body up.
  btVector3 lo, hi;
  body.getAabb(lo, hi);
  const btVector3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  const float depth = half.dot(btVector3(std::fabs(up.x()), std::fabs(up.y()), std::fabs(up.z()))) + 0.05f;
  btVector3 side1 = up.cross(std::fabs(up.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 0, 1)).normalized();
  btVector3 side2 = up.cross(side1);
  const float reach1 = 0.8f * std::fabs(half.dot(btVector3(std::fabs(side1.x()), std::fabs(side1.y()), std::fabs(side1.z()))));
  const float reach2 = 0.8f * std::fabs(half.dot(btVector3(std::fabs(side2.x()), std::fabs(side2.y()), std::fabs(side2.z()))));
  const btVector3 offsets[] = {btVector3(0, 0, 0), side1 * reach1 + side2 * reach2, side1 * reach1 - side2 * reach2,
                               -side1 * reach1 + side2 * reach2, -side1 * reach1 - side2 * reach2};
  for (const btVector3& offset : offsets) {
    const btVector3 from = centre + offset, to = from - up * depth;
    SupportRay ray(*this, &body, from, to);
    world_->rayTest(from, to, ray);
    if (ray.hasHit()) return true;
  }
  return false;
}

void PhysicsWorld::CheckSupport() {
  const btVector3 up = gravity_ == Vec3(0.0f) ? btVector3(0, 1, 0) : -ToBt(glm::normalize(gravity_));
  size_t kept = 0;
  for (RigidBody* b : supportChecks_) {
    if (steps_ < b->supportCheckDue_ && steps_ < b->supportCheckLatest_) {
      supportChecks_[kept++] = b;
      continue;
    }
    b->supportCheckQueued_ = false;
    btRigidBody* body = b->body_.get();
    if (!body || !b->inWorld_ || body->isActive()) continue;
    if (!Supported(*body, up)) body->activate(true);
  }
  supportChecks_.resize(kept);
}

void PhysicsWorld::RebuildColliderObject(Collider& c) {
  ++pairGeneration_;
  RemoveColliderObject(c);
  c.builtTrigger_ = c.isTrigger;
  // A trigger moving with a body sees its contacts from the body's side, so its shape follows the
  // body's kind (concave meshes only on static and kinematic objects).
  const bool dynamic = c.body_ && !c.body_->isKinematic;
  if (!EnsureShape(c, dynamic)) return;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(c.shape_.get());
  o->setUserPointer(&c);
  o->setUserIndex2(kKindCollider);
  o->setUserIndex(c.Owner()->layer);
  o->setFriction(c.Friction());
  o->setRestitution(c.Bounciness());
  c.builtLayer_ = c.Owner()->layer;
  const Transform& t = c.Owner()->transform;
  o->setWorldTransform(ToBt(c.WorldCenter(), t.Rotation()));
  c.poseVersion_ = t.Version();
  c.placedStep_ = steps_;
  if (c.isTrigger) {
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->forceActivationState(DISABLE_DEACTIVATION);
    ++triggerObjects_;
  } else {
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o->forceActivationState(ISLAND_SLEEPING);
  }
  world_->addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  world_->updateSingleAabb(o.get());
  if (!c.isTrigger) PostponeSupportChecks(o.get());
  c.object_ = std::move(o);
}

void PhysicsWorld::DetachFromBody(Collider& c) {
  ++pairGeneration_;
  RigidBody* b = c.body_;
  if (!b) return;
  b->triggers_.erase(std::remove(b->triggers_.begin(), b->triggers_.end(), &c), b->triggers_.end());
  auto& list = b->colliders_;
  auto it = std::find(list.begin(), list.end(), &c);
  if (it == list.end()) return;
  const size_t i = static_cast<size_t>(it - list.begin());
  // Bullet must never see a shape the collider is about to free, so it leaves the body's shape now.
  if (b->compoundChildren_ && b->compound_ && i < static_cast<size_t>(b->compound_->getNumChildShapes())) {
    b->compound_->removeChildShapeByIndex(static_cast<int>(i));  // moves the last child into i, as below
    list[i] = list.back();
    list.pop_back();
  } else {
    list.erase(it);
    if (b->body_ && c.shape_ && b->body_->getCollisionShape() == c.shape_.get()) {
      b->body_->setCollisionShape(b->empty_.get());
    }
  }
  RefreshProxy(b->body_.get());
  MarkBodyDirty(b);
}

void PhysicsWorld::AddBodyToBullet(RigidBody& b) {
  ++pairGeneration_;
  if (b.inWorld_ || !b.body_) return;
  b.body_->setUserIndex(b.Owner()->layer);
  b.applied_.layer = b.Owner()->layer;
  world_->addRigidBody(b.body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // addRigidBody hands every body the world's gravity; ours may differ.
  b.body_->setGravity(b.useGravity && !b.isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
  b.inWorld_ = true;
}

void PhysicsWorld::RemoveBodyFromBullet(RigidBody& b) {
  ++pairGeneration_;
  if (!b.inWorld_ || !b.body_) return;
  WakeAround(b.body_.get());
  world_->removeRigidBody(b.body_.get());
  b.inWorld_ = false;
}

void PhysicsWorld::RebuildBody(RigidBody& b) {
  ++pairGeneration_;
  b.shapeDirty_ = false;
  const bool dynamic = !b.isKinematic;
  const Transform& bt = b.Owner()->transform;
  const Vec3 bodyPos = bt.Position();
  const Quat bodyRot = bt.Rotation();
  const Quat invRot = glm::inverse(bodyRot);
  if (!b.empty_) b.empty_ = std::make_unique<btEmptyShape>();
  // Out of Bullet's hands before any shape it may point to is rebuilt.
  if (b.body_) {
    RemoveBodyFromBullet(b);
    b.body_->setCollisionShape(b.empty_.get());
  }
  for (Collider* c : b.colliders_) EnsureShape(*c, dynamic);

  btCollisionShape* shape = b.empty_.get();
  const bool single = b.colliders_.size() == 1 && b.colliders_[0]->Owner() == b.Owner() &&
                      b.colliders_[0]->Center() == Vec3(0.0f) && b.colliders_[0]->shape_;
  if (single) {
    shape = b.colliders_[0]->shape_.get();
    b.compoundChildren_ = false;
    b.compound_.reset();
  } else if (!b.colliders_.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders_.size()));
    for (Collider* c : b.colliders_) {
      const Transform& ct = c->Owner()->transform;
      c->childPosition_ = invRot * (c->WorldCenter() - bodyPos);
      c->childRotation_ = glm::normalize(invRot * ct.Rotation());
      c->poseVersion_ = ct.Version();
      compound->addChildShape(ToBt(c->childPosition_, c->childRotation_),
                              c->shape_ ? c->shape_.get() : b.empty_.get());
    }
    shape = compound.get();
    b.compoundChildren_ = true;
    b.compound_ = std::move(compound);
  } else {
    b.compoundChildren_ = false;
    b.compound_.reset();
  }

  const bool firstBuild = !b.body_;
  if (!b.body_) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex2(kKindBody);
    const btTransform pose = ToBt(bodyPos, bodyRot);
    b.body_->setWorldTransform(pose);
    SetInterpolation(*b.body_, pose);
    b.heldPosition_ = bodyPos;
    b.heldRotation_ = bodyRot;
    b.poseVersion_ = bt.Version();
  } else {
    b.body_->setCollisionShape(shape);
  }
  b.depth_ = DepthOf(b.Owner());
  structureDirty_ = true;
  b.applied_.mass = -1;  // forces ApplyBodyFields to set everything
  ApplyBodyFields(b);
  AddBodyToBullet(b);
  if (firstBuild && b.startAsleep && dynamic && b.canSleep && !b.hasPendingVelocity_ && !b.hasPendingAngular_) {
    b.body_->forceActivationState(ISLAND_SLEEPING);
  }
  if (b.hasPendingVelocity_) {
    b.body_->setLinearVelocity(ToBt(b.pendingVelocity_));
    b.hasPendingVelocity_ = false;
  }
  if (b.hasPendingAngular_) {
    b.body_->setAngularVelocity(ToBt(glm::radians(b.pendingAngular_)));
    b.hasPendingAngular_ = false;
  }
}

void PhysicsWorld::ApplyBodyFields(RigidBody& b) {
  btRigidBody& body = *b.body_;
  RigidBody::Applied& a = b.applied_;
  const bool kinematicChanged = a.isKinematic != b.isKinematic || a.mass < 0;
  const int32_t f = b.constraints;
  const float mass = std::max(b.mass, 1e-4f);
  if (b.isKinematic) {
    body.setCollisionFlags((body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                           ~btCollisionObject::CF_STATIC_OBJECT);
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    if (!b.motion_) b.motion_ = std::make_unique<KinematicMotionState>();
    b.motion_->pose = body.getWorldTransform();
    body.setMotionState(b.motion_.get());
    // Awake for now; the step lets it rest once it stands still (see OnPhysicsStep).
    body.forceActivationState(b.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    body.setDeactivationTime(0);
    b.lastMovedStep_ = steps_;
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT));
    body.setMotionState(nullptr);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = body.getCollisionShape();
    if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(mass, inertia);
    if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (mass * 0.1f);  // a body without colliders still turns sanely
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    if (!b.canSleep) {
      body.forceActivationState(DISABLE_DEACTIVATION);
    } else if (kinematicChanged || body.getActivationState() == DISABLE_DEACTIVATION) {
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
  }
  if (kinematicChanged || f != a.constraints || b.constraintFrame != a.constraintFrame) {
    // The freeze pose starts where the object is now.
    b.heldPosition_ = b.Owner()->transform.Position();
    b.heldRotation_ = b.Owner()->transform.Rotation();
  }
  // Gravity: our own flag, so addRigidBody and setGravity on the world leave it alone.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(b.useGravity && !b.isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
  const float dt = Time::fixedDeltaTime();
  body.setDamping(BulletDamping(b.drag, dt), BulletDamping(b.angularDrag, dt));
  body.setLinearFactor(ToBt(FreeWorldAxes(f, b.constraintFrame)));
  body.setAngularFactor(btVector3(f & FreezeFlags::kRotationX ? 0 : 1, f & FreezeFlags::kRotationY ? 0 : 1,
                                  f & FreezeFlags::kRotationZ ? 0 : 1));
  // Gyroscopic terms would turn a body about an axis whose spin is frozen.
  if (f & FreezeFlags::kRotation) body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  // Continuous modes: swept-sphere clamping for moves of more than half the body's smallest size.
  if (!b.isKinematic && b.collisionDetection != CollisionDetection::Discrete && body.getCollisionShape()) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    const float smallest = std::max(std::min({size.x(), size.y(), size.z()}), 1e-3f);
    body.setCcdMotionThreshold(smallest * 0.5f);
    body.setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  }
  const Collider* first = b.colliders_.empty() ? nullptr : b.colliders_[0];
  body.setFriction(first ? first->Friction() : PhysicsMaterial::kDefaultFriction);
  body.setRestitution(first ? first->Bounciness() : 0.0f);
  a.mass = b.mass;
  a.drag = b.drag;
  a.angularDrag = b.angularDrag;
  a.useGravity = b.useGravity;
  a.isKinematic = b.isKinematic;
  a.canSleep = b.canSleep;
  a.constraints = b.constraints;
  a.constraintFrame = b.constraintFrame;
  a.collisionDetection = b.collisionDetection;
  a.gravity = gravity_;
  a.dt = dt;
}

// ---- the sync pass -------------------------------------------------------------------------------

void PhysicsWorld::SyncColliderFields(Collider& c) {
  if (c.attachDirty_) return;  // rebuilt by the attachment pass anyway
  const bool part = c.body_ && !c.object_;
  if (c.isTrigger != c.builtTrigger_) {
    events_->Forget(&c);
    MarkAttachDirty(&c);
    return;
  }
  bool stale = c.ShapeChanged();
  const Transform& t = c.Owner()->transform;
  if (t.Version() != c.scaleVersion_) {
    c.scaleVersion_ = t.Version();
    const Vec3 scale = ClampScale(t.LossyScale());
    if (Differs(scale, c.builtScale_, 1e-6f) && (stale || !c.shape_ || c.shapeStale_ || !Rescale(c, scale))) stale = true;
  }
  if (stale || (!c.shape_ && c.shapeStale_)) {
    c.shapeStale_ = true;
    if (part) {
      MarkBodyDirty(c.body_);
    } else {
      RebuildColliderObject(c);
    }
    return;
  }
  if (c.object_) {
    if (c.Owner()->layer != c.builtLayer_) {
      c.builtLayer_ = c.Owner()->layer;
      c.object_->setUserIndex(c.builtLayer_);
      Refilter(c.object_.get());
    }
    c.object_->setFriction(c.Friction());
    c.object_->setRestitution(c.Bounciness());
  }
}

bool PhysicsWorld::Rescale(Collider& c, Vec3 scale) {
  // A hull that is a dynamic or kinematic body's whole shape (a fracture piece shrinking away) takes
  // its new size as Bullet's local scaling: no new shape, no body taken out of the world and put back.
  RigidBody* b = c.body_;
  if (!b || c.object_ || !b->body_ || b->shapeDirty_ || b->compoundChildren_ || !c.shape_ ||
      !HullShape::Is(c.shape_.get()) || b->body_->getCollisionShape() != c.shape_.get()) {
    return false;
  }
  const Vec3 factor = scale / c.bakedScale_;
  // Only smaller: a mirror is a new shape, and a grown one is checked against the world's extent again.
  if (!(factor.x > 0.0f && factor.y > 0.0f && factor.z > 0.0f) || factor.x > 1.0f || factor.y > 1.0f || factor.z > 1.0f) {
    return false;
  }
  c.shape_->setLocalScaling(ToBt(factor));
  c.builtScale_ = scale;
  btRigidBody& body = *b->body_;
  if (!b->isKinematic) {
    const float mass = std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    c.shape_->calculateLocalInertia(mass, inertia);
    if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
  }
  // The scale came with a new transform version, so the pose pass that follows wakes the body and
  // updates its bounds: a shrinking piece falls as it goes instead of hanging where it slept.
  return true;
}

void PhysicsWorld::ResolveAttachments() {
  ++pairGeneration_;
  dirtyScratch_.swap(dirtyColliders_);
  dirtyColliders_.clear();
  for (Collider* c : dirtyScratch_) {
    c->attachDirty_ = false;
    RigidBody* nb = FindBody(*c);
    const bool part = nb && !c->isTrigger;
    DetachFromBody(*c);
    if (c->builtTrigger_ != c->isTrigger) events_->Forget(c);
    c->body_ = nb;
    c->builtTrigger_ = c->isTrigger;
    if (part) {
      RemoveColliderObject(*c);
      nb->colliders_.push_back(c);
      MarkBodyDirty(nb);
    } else {
      if (nb) nb->triggers_.push_back(c);
      c->shapeStale_ = true;
      RebuildColliderObject(*c);
    }
  }
  dirtyScratch_.clear();
}

void PhysicsWorld::SyncBodyFields(RigidBody& b) {
  if (!b.body_ || b.shapeDirty_) return;
  const RigidBody::Applied& a = b.applied_;
  if (a.isKinematic != b.isKinematic) {
    MarkBodyDirty(&b);
    return;
  }
  if (a.layer != b.Owner()->layer) {
    b.applied_.layer = b.Owner()->layer;
    b.body_->setUserIndex(b.applied_.layer);
    Refilter(b.body_.get());
  }
  if (a.mass != b.mass || a.drag != b.drag || a.angularDrag != b.angularDrag || a.useGravity != b.useGravity ||
      a.canSleep != b.canSleep || a.constraints != b.constraints || a.constraintFrame != b.constraintFrame ||
      a.collisionDetection != b.collisionDetection ||
      a.gravity != gravity_ || a.dt != Time::fixedDeltaTime()) {
    ApplyBodyFields(b);
  }
}

void PhysicsWorld::SyncBodyPose(RigidBody& b) {
  if (!b.body_) return;
  const Transform& t = b.Owner()->transform;
  if (t.Version() == b.poseVersion_) return;
  b.poseVersion_ = t.Version();
  const btTransform pose = ToBt(t.Position(), t.Rotation());
  if (b.isKinematic) {
    // The step derives the kinematic body's velocity from its last pose to this one.
    b.motion_->pose = pose;
    b.body_->setWorldTransform(pose);
    b.body_->activate(true);
    b.lastMovedStep_ = steps_;
  } else {
    b.body_->setWorldTransform(pose);
    SetInterpolation(*b.body_, pose);
    b.body_->activate(true);
    b.heldPosition_ = t.Position();
    b.heldRotation_ = t.Rotation();
  }
  if (b.inWorld_) world_->updateSingleAabb(b.body_.get());
}

void PhysicsWorld::SyncColliderPose(Collider& c) {
  const Transform& t = c.Owner()->transform;
  if (t.Version() == c.poseVersion_) return;
  c.poseVersion_ = t.Version();
  if (c.object_) {
    const bool solid = !c.builtTrigger_;
    if (solid) WakeAround(c.object_.get());
    c.placedStep_ = steps_;
    c.object_->setWorldTransform(ToBt(c.WorldCenter(), t.Rotation()));
    world_->updateSingleAabb(c.object_.get());
    if (solid) WakeAround(c.object_.get());
    return;
  }
  RigidBody* b = c.body_;
  if (!b || !b->compoundChildren_ || !b->compound_ || c.Owner() == b->Owner()) return;
  // A collider on a child object of its body: its place in the body's compound.
  const Transform& bt = b->Owner()->transform;
  const Quat invRot = glm::inverse(bt.Rotation());
  const Vec3 p = invRot * (c.WorldCenter() - bt.Position());
  const Quat q = glm::normalize(invRot * t.Rotation());
  if (!Differs(p, c.childPosition_, 1e-5f) && !Differs(q, c.childRotation_, 1e-6f)) return;
  if (b->isKinematic && b->body_) {
    b->body_->activate(true);
    b->lastMovedStep_ = steps_;
  }
  c.childPosition_ = p;
  c.childRotation_ = q;
  auto it = std::find(b->colliders_.begin(), b->colliders_.end(), &c);
  if (it == b->colliders_.end()) return;
  b->compound_->updateChildTransform(static_cast<int>(it - b->colliders_.begin()), ToBt(p, q), true);
  static_cast<StepWorld&>(*world_).Freshen(b->body_.get());
  if (b->inWorld_) world_->updateSingleAabb(b->body_.get());
}

void PhysicsWorld::SortWriteOrder() {
  writeOrder_ = bodies_;
  std::sort(writeOrder_.begin(), writeOrder_.end(), [](const RigidBody* x, const RigidBody* y) {
    if (x->depth_ != y->depth_) return x->depth_ < y->depth_;
    return x->InstanceId() < y->InstanceId();
  });
  for (size_t i = 0; i < writeOrder_.size(); ++i) writeOrder_[i]->writeIndex_ = i;
  writeOrderHoles_ = 0;
}

void PhysicsWorld::Sync() { SyncWhere(nullptr); }

void PhysicsWorld::SyncFor(LayerMask layers) { SyncWhere(layers == LayerMask::All() ? nullptr : &layers); }

bool PhysicsWorld::Seen(const RigidBody& b, LayerMask layers) {
  if (layers.Contains(b.Owner()->layer)) return true;
  for (const Collider* c : b.colliders_) {
    if (layers.Contains(c->Owner()->layer)) return true;
  }
  return false;
}

void PhysicsWorld::SyncWhere(const LayerMask* layers) {
  if (syncing_) return;
  syncing_ = true;
  // A query's sync reads the settings only of what it can meet: the runner's ground ray each step
  // looked over every piece's. Poses (and the scale that comes with a move) are all taken, in the
  // order the step takes them, so Bullet sees the same changes in the same order as without queries.
  const auto seen = [layers](const Collider& c) { return !layers || layers->Contains(c.Owner()->layer); };
  const auto seenBody = [layers](const RigidBody& b) { return !layers || Seen(b, *layers); };
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Collider& c = *colliders_[i];
    if (seen(c) || c.Owner()->transform.Version() != c.scaleVersion_) SyncColliderFields(c);
  }
  if (!dirtyColliders_.empty()) ResolveAttachments();
  for (RigidBody* b : bodies_) {
    if (seenBody(*b)) SyncBodyFields(*b);
  }
  if (!dirtyBodies_.empty()) {
    std::vector<RigidBody*> list;
    list.swap(dirtyBodies_);
    for (RigidBody* b : list) {
      if (b->registryIndex_ != SIZE_MAX) RebuildBody(*b);
    }
    // Triggers riding on rebuilt bodies follow the body's kind.
    for (RigidBody* b : list) {
      if (b->registryIndex_ == SIZE_MAX) continue;
      for (Collider* c : b->triggers_) {
        if (c->builtDynamic_ != !b->isKinematic) RebuildColliderObject(*c);
      }
    }
  }
  if (structureDirty_) {
    for (RigidBody* b : bodies_) b->depth_ = DepthOf(b->Owner());
    SortWriteOrder();
    structureDirty_ = false;
  }
  SyncMovedPoses();
  if (!layers) {
    SyncJoints();
    if (!supportChecks_.empty()) CheckSupport();
  }
  syncing_ = false;
}

void PhysicsWorld::SyncMovedPoses() {
  // Only what moved can have a pose to take; the rest would be passed over. Each kind is taken in
  // registry order, so Bullet sees the changes in the same order as when every pose was looked at.
  moveLog_.Take(moved_);
  movedBodies_.clear();
  movedColliders_.clear();
  for (Transform* t : moved_) {
    for (MoveWatcher* w = t->FirstWatcher(); w; w = w->nextWatcher) {
      if (w->watcherKind == kKindBody) {
        movedBodies_.push_back(static_cast<RigidBody*>(w));
      } else {
        movedColliders_.push_back(static_cast<Collider*>(w));
      }
    }
  }
  const auto byRegistry = [](const auto* x, const auto* y) { return x->registryIndex_ < y->registryIndex_; };
  std::sort(movedBodies_.begin(), movedBodies_.end(), byRegistry);
  std::sort(movedColliders_.begin(), movedColliders_.end(), byRegistry);
  for (RigidBody* b : movedBodies_) {
    SyncBodyPose(*b);
    // A body not built yet takes its pose when it is.
    if (!b->body_) moveLog_.Note(b->Owner()->transform);
  }
  for (Collider* c : movedColliders_) SyncColliderPose(*c);
}

void PhysicsWorld::WriteBack() {
  if (writeOrderHoles_ > writeOrder_.size() / 2) {
    // Mostly holes (a level being cleared): close them, keeping the order.
    writeOrder_.erase(std::remove(writeOrder_.begin(), writeOrder_.end(), nullptr), writeOrder_.end());
    for (size_t i = 0; i < writeOrder_.size(); ++i) writeOrder_[i]->writeIndex_ = i;
    writeOrderHoles_ = 0;
  }
  const bool keepStepPoses = Time::State().keepStepPoses;
  awake_ = 0;
  for (RigidBody* b : writeOrder_) {
    if (!b) continue;
    btRigidBody* body = b->body_.get();
    if (body && b->inWorld_ && body->isActive()) ++awake_;
    if (!body || b->isKinematic || b->applied_.isKinematic || !b->inWorld_) continue;
    Transform& t = b->Owner()->transform;
    // Sleeping bodies keep their pose, unless a parent body just moved them along.
    if (!body->isActive() && t.Version() == b->poseVersion_) continue;
    // Frames drawn before the next step blend from where the body was to where the step put it.
    Vec3 drawnFrom{0.0f};
    Quat drawnFromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    if (keepStepPoses) {
      drawnFrom = t.Position();
      drawnFromRotation = t.Rotation();
    }
    btTransform pose = body->getWorldTransform();
    const int32_t f = b->constraints;
    if (f) {
      Vec3 o = FromBt(pose.getOrigin());
      Vec3 v = FromBt(body->getLinearVelocity());
      HoldFrozenAxes(f, b->constraintFrame, b->heldPosition_, o, v);
      pose.setOrigin(ToBt(o));
      if ((f & FreezeFlags::kRotation) == FreezeFlags::kRotation) {
        pose.setRotation(ToBt(b->heldRotation_));
        body->setAngularVelocity(btVector3(0, 0, 0));
      }
      body->setWorldTransform(pose);
      SetInterpolation(*body, pose);
      body->setLinearVelocity(ToBt(v));
    }
    // A frozen rotation (or position) is not written at all, so it stays exactly as it was.
    const Vec3 p = FromBt(pose.getOrigin());
    if ((f & FreezeFlags::kRotation) == FreezeFlags::kRotation) {
      if ((f & FreezeFlags::kPosition) != FreezeFlags::kPosition) t.SetPosition(p);
    } else if ((f & FreezeFlags::kPosition) == FreezeFlags::kPosition) {
      t.SetRotation(FromBt(pose.getRotation()));
    } else {
      t.SetPose(p, FromBt(pose.getRotation()));
    }
    if (keepStepPoses) t.MarkStepped(drawnFrom, drawnFromRotation);
    b->poseVersion_ = t.Version();
    for (Collider* c : b->colliders_) {
      if (c->Owner() != b->Owner()) continue;
      c->scaleVersion_ = b->poseVersion_;
      c->poseVersion_ = b->poseVersion_;  // the body's own shape: nothing of its own to place
    }
    // The next sync has nothing to take from this move when all the object carries is the body and
    // its shape (a trigger on it must follow; a destroying body may have left colliders to others).
    // Objects below it keep their own notes.
    if (!b->IsDestroying() && std::none_of(b->triggers_.begin(), b->triggers_.end(),
                                           [b](const Collider* c) { return c->Owner() == b->Owner(); })) {
      moveLog_.Drop(t);
    }
  }
}

void PhysicsWorld::SyncJoints() {
  for (Joint* j : joints_) j->Sync(*world_);
}

void PhysicsWorld::DropJointsOf(RigidBody* b) {
  for (Joint* j : joints_) {
    if (j->Uses(b)) j->ReleaseConstraint(*world_);
  }
}

// ---- the step ------------------------------------------------------------------------------------

bool PhysicsWorld::SettledTriggerPair(const btCollisionObject* a, const btCollisionObject* b) const {
  // A trigger standing on its own (no body) is always awake, so Bullet tests it every step against
  // everything in its bounds: a wall's lift volume against each of its sleeping pieces. While neither
  // has moved since the pair was last tested, the last answer (the pair's manifold) still holds.
  const auto standingTrigger = [](const btCollisionObject* o) -> const Collider* {
    if (o->getUserIndex2() != kKindCollider) return nullptr;
    const auto* c = static_cast<const Collider*>(o->getUserPointer());
    return c->builtTrigger_ && !c->body_ ? c : nullptr;
  };
  const Collider* trigger = standingTrigger(a);
  const btCollisionObject* other = b;
  if (!trigger) {
    trigger = standingTrigger(b);
    other = a;
  }
  if (!trigger || trigger->placedStep_ >= steps_ || other->isActive()) return false;
  // A static collider sleeps in Bullet even while code moves it: its own placement tells.
  if (other->getUserIndex2() == kKindCollider) return static_cast<const Collider*>(other->getUserPointer())->placedStep_ < steps_;
  return true;  // a sleeping body, or a kinematic one standing still, has not moved since it was last tested
}

void PhysicsWorld::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const PhysicsWorld& world = *static_cast<WorldDispatcher&>(dispatcher).world;
  if (pair.m_algorithm && world.triggerObjects_ > 0 && world.SettledTriggerPair(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                                                   static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject))) {
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::OnPhysicsStep(float dt) {
  Sync();
  // Contacts report the speed the bodies met at, not what the solver left of it.
  for (RigidBody* b : bodies_) {
    btRigidBody* body = b->body_.get();
    if (!body) continue;
    // A kinematic body not moved since the last step stands still: it leaves Bullet's step (no pose
    // to save, no bounds to update) until it is moved again. Standing, it still stops dynamic bodies.
    if (b->isKinematic && b->inWorld_ && b->lastMovedStep_ < steps_ && body->getActivationState() != ISLAND_SLEEPING &&
        body->getActivationState() != DISABLE_DEACTIVATION) {
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      SetInterpolation(*body, body->getWorldTransform());
      body->forceActivationState(ISLAND_SLEEPING);
    }
    // A body at rest for its own shorter time counts as at rest for the physics' whole time: the step
    // puts it to sleep as it would any body, with everything it touches (a whole heap or none of it).
    if (b->restBeforeSleep > 0.0f && b->restBeforeSleep < gDeactivationTime && !b->isKinematic &&
        body->getActivationState() == ACTIVE_TAG && body->getDeactivationTime() >= b->restBeforeSleep &&
        body->getDeactivationTime() <= gDeactivationTime) {
      body->setDeactivationTime(gDeactivationTime);
    }
    b->stepStartVelocity_ = FromBt(body->getLinearVelocity());
    b->stepStartAngular_ = FromBt(body->getAngularVelocity());
  }
  world_->stepSimulation(dt, 0, dt);
  WriteBack();
  events_->Collect(*this);
  ++steps_;
  if (World* w = World::Current()) {
    FrameStats& stats = w->Stats();
    stats.bodies = static_cast<int>(bodies_.size());
    stats.awake = awake_;
  }
}

void PhysicsWorld::OnAfterPhysicsStep() { DeliverEvents(); }

void PhysicsWorld::Step(float dt) {
  OnPhysicsStep(dt);
  DeliverEvents();
}

void PhysicsWorld::DeliverEvents() { events_->Deliver(); }

}  // namespace cw
