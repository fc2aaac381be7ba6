// The wall-sweep scenario written straight against Bullet, as the yardstick for the engine run.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>

#include "bench/physics/WallSweepScenario.h"

namespace cw::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Bullet's default multiplies the two frictions, which would turn 0.5 and 0.5 into 0.25. Taking
// the smaller keeps the contact at 0.5.
btScalar MinFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return btMin(a->getFriction(), b->getFriction());
}

}  // namespace

WallSweepResult RunRawBullet(int steps) {
  WallSweepResult result;
  result.steps = steps;
  const auto setupStart = Clock::now();
  // This is a global of Bullet, not a setting of the world below, so it stays in place after this
  // function returns.
  gCalculateCombinedFrictionCallback = &MinFriction;

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, WallSweep::kGravity, 0));

  std::vector<Vec3> gv;
  std::vector<uint32_t> gi;
  WallSweep::Ground(gv, gi);
  btTriangleMesh triangles(true, false);
  // Every three indices form one triangle, 24 x 300 x 2 = 14,400 in all.
  for (size_t t = 0; t < gi.size(); t += 3) {
    auto v = [&](uint32_t i) { return btVector3(gv[i].x, gv[i].y, gv[i].z); };
    triangles.addTriangle(v(gi[t]), v(gi[t + 1]), v(gi[t + 2]));
  }
  btBvhTriangleMeshShape groundShape(&triangles, true);
  // With no margin the surface lies exactly at y = 0, where the lowest boxes and spheres, centred
  // at 0.5 with a half size of 0.5, just touch it.
  groundShape.setMargin(0);
  // Zero mass makes the body static, so it needs neither a motion state nor inertia.
  btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
  ground.setFriction(WallSweep::kFriction);
  ground.setRestitution(0);
  world.addRigidBody(&ground);

  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  // Pieces of one kind share a shape, but each has its own motion state and body. Bullet keeps
  // only raw pointers to them, so the two vectors own them until the function ends.
  auto addDynamic = [&](btCollisionShape* shape, Vec3 c) {
    btVector3 inertia(0, 0, 0);
    // For mass 1 the unit cube gets 1/6 about each axis. Left at zero, the inertia would keep the
    // pieces from turning.
    shape->calculateLocalInertia(1, inertia);
    states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z))));
    btRigidBody::btRigidBodyConstructionInfo info(1, states.back().get(), shape, inertia);
    info.m_friction = WallSweep::kFriction;
    info.m_restitution = 0;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    // Bodies at rest would otherwise fall asleep and drop out of the work; the engine run switches
    // sleeping off as well.
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(bodies.back().get());
  };
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  btSphereShape sphereShape(0.5f);
  for (Vec3 c : WallSweep::BoxCentres()) addDynamic(&boxShape, c);
  for (Vec3 c : WallSweep::SphereCentres()) addDynamic(&sphereShape, c);
  btRigidBody* firstBox = bodies[WallSweep::kFirstBox].get();
  btRigidBody* lastWallBox = bodies[WallSweep::kLastWallBox].get();

  const Vec3 he = WallSweep::kHandHalfExtents;
  btBoxShape handShape(btVector3(he.x, he.y, he.z));
  Vec3 p0 = WallSweep::HandPose(0);
  btDefaultMotionState handState(btTransform(btQuaternion::getIdentity(), btVector3(p0.x, p0.y, p0.z)));
  btRigidBody::btRigidBodyConstructionInfo handInfo(0, &handState, &handShape);
  handInfo.m_friction = WallSweep::kFriction;
  handInfo.m_restitution = 0;
  btRigidBody hand(handInfo);
  // A kinematic body pushes the pieces but is not pushed back. It must also never sleep, because
  // Bullet stops reading the motion state of a sleeping kinematic body.
  hand.setCollisionFlags(hand.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  hand.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&hand);

  std::vector<btRigidBody*> live;
  for (auto& b : bodies) live.push_back(b.get());
  bool firstGone = false, lastGone = false;
  const auto start = Clock::now();
  const double cpuStart = WallSweep::ThreadCpuSeconds();
  result.setupSeconds = std::chrono::duration<double>(start - setupStart).count();
  for (int n = 1; n <= steps; ++n) {
    Vec3 p = WallSweep::HandPose(n / 60.0);
    // The hand is moved through its motion state, from which Bullet takes the new pose and works
    // out the velocity that contacts feel.
    handState.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    // The fixed step equals the elapsed time and one substep is allowed, so each call simulates
    // exactly one step with nothing carried over.
    world.stepSimulation(WallSweep::kDt, 1, WallSweep::kDt);
    for (size_t i = 0; i < live.size();) {
      if (live[i]->getWorldTransform().getOrigin().y() < WallSweep::kRemoveBelowY) {
        // This takes the body out of the simulation only; its memory stays with bodies, so
        // firstBox and lastWallBox remain valid pointers.
        world.removeRigidBody(live[i]);
        // Noted before the swap below overwrites this entry. A box that is gone keeps NaN as its
        // reported height.
        if (live[i] == firstBox) firstGone = true;
        if (live[i] == lastWallBox) lastGone = true;
        live[i] = live.back();
        live.pop_back();
      } else {
        ++i;
      }
    }
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpuSeconds = WallSweep::ThreadCpuSeconds() - cpuStart;
  result.bodies = static_cast<int>(live.size());
  if (!firstGone) result.y0 = firstBox->getWorldTransform().getOrigin().y();
  if (!lastGone) result.yLastWall = lastWallBox->getWorldTransform().getOrigin().y();
  // The bodies are destroyed before the world, which was declared earlier, so they must leave it
  // first or its destructor would touch freed objects. Fallen pieces were removed in the loop,
  // which is why only live is walked.
  world.removeRigidBody(&hand);
  for (btRigidBody* b : live) world.removeRigidBody(b);
  world.removeRigidBody(&ground);
  return result;
}

}  // namespace cw::bench
