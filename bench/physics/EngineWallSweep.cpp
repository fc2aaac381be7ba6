// The wall-sweep scenario through the engine: scene objects with rigid bodies and colliders, stepped by
// the frame loop (one physics step per frame), pieces that fall off removed by destroying their objects.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/physics/WallSweepScenario.h"
#include "engine/core/Time.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/SphereCollider.h"
#include "engine/runtime/World.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace cw::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The hand and the falling pieces both get their body here. Mass 1 and zero drag match the raw
// run, which gives its pieces mass 1 and leaves Bullet's damping at its default of zero.
RigidBody* AddBody(SceneObject* o, bool kinematic) {
  auto* b = o->AddComponent<RigidBody>();
  b->mass = 1.0f;
  b->drag = 0.0f;
  b->angularDrag = 0.0f;
  b->canSleep = false;  // every body simulated every step, as in the raw run
  b->isKinematic = kinematic;
  return b;
}

}  // namespace

WallSweepResult RunEngine(int steps) {
  WallSweepResult result;
  result.steps = steps;
  const auto setupStart = Clock::now();
  World world;
  // The fixed step equals the length passed to Frame below, so that one frame holds one physics
  // step. The check on StepCount after the loop reports it if this stops being true.
  Time::State().fixedDeltaTime = WallSweep::kDt;
  PhysicsWorld* physics = PhysicsWorld::Get();
  physics->SetGravity(Vec3(0.0f, WallSweep::kGravity, 0.0f));

  auto material = std::make_shared<PhysicsMaterial>();
  material->friction = WallSweep::kFriction;
  material->bounciness = 0.0f;

  SceneObject* ground = SceneObject::Create("Ground");
  auto mesh = std::make_shared<Mesh>();
  // Ground writes straight into the mesh, with the new submesh as its index list. MarkChanged has
  // to follow, since the arrays were filled directly.
  WallSweep::Ground(mesh->vertices, mesh->submeshes.emplace_back());
  mesh->MarkChanged();
  ground->AddComponent<MeshHolder>()->sharedMesh = mesh;
  ground->AddComponent<MeshCollider>()->material = material;

  std::vector<Ref<SceneObject>> live;
  // Boxes come first, then spheres, as in the raw run. Creation order matters because kFirstBox
  // and kLastWallBox are positions in this list: a wall has 3 x 6 x 2 = 36 boxes, so 684 = 19 x 36
  // is the first box of the twentieth wall, centred at (-2.5, 0.5, 504.5).
  for (Vec3 c : WallSweep::BoxCentres()) {
    SceneObject* o = SceneObject::Create("Box");
    o->transform.SetPosition(c);
    AddBody(o, false);
    o->AddComponent<BoxCollider>()->material = material;
    live.emplace_back(o);
  }
  for (Vec3 c : WallSweep::SphereCentres()) {
    SceneObject* o = SceneObject::Create("Sphere");
    o->transform.SetPosition(c);
    AddBody(o, false);
    auto* s = o->AddComponent<SphereCollider>();
    s->radius = 0.5f;
    s->material = material;
    live.emplace_back(o);
  }
  const Ref<SceneObject> firstBox = live[WallSweep::kFirstBox];
  const Ref<SceneObject> lastWallBox = live[WallSweep::kLastWallBox];

  SceneObject* hand = SceneObject::Create("Hand");
  hand->transform.SetPosition(WallSweep::HandPose(0));
  AddBody(hand, true);
  auto* handBox = hand->AddComponent<BoxCollider>();
  // The collider takes full lengths, so the half extents (1, 0.5, 1) become (2, 1, 2).
  handBox->size = WallSweep::kHandHalfExtents * 2.0f;
  handBox->material = material;
  physics->Sync();  // builds every body now, so setup is not timed as part of the first step

  std::vector<SceneObject*> alive;
  // Plain pointers serve the timed loop. They stay usable because an object leaves this list in
  // the same pass that destroys it.
  for (auto& r : live) alive.push_back(r.Get());
  const auto start = Clock::now();
  const double cpuStart = WallSweep::ThreadCpuSeconds();
  result.setupSeconds = std::chrono::duration<double>(start - setupStart).count();
  for (int n = 1; n <= steps; ++n) {
    // The pose is set before the frame that simulates it. Time comes from the step number instead
    // of a running sum, so no rounding error builds up: step 3000 is t = 50, which puts the hand
    // at z = 500.
    hand->transform.SetPosition(WallSweep::HandPose(n / 60.0));
    world.Frame(WallSweep::kDt);
    for (size_t i = 0; i < alive.size();) {
      if (alive[i]->transform.Position().y < WallSweep::kRemoveBelowY) {
        SceneObject::Destroy(alive[i]);  // gone at the end of the next frame, out of the world at once
        alive[i]->SetActive(false);
        // The last object fills the gap and i stays put, so the object just moved in is tested in
        // this same pass.
        alive[i] = alive.back();
        alive.pop_back();
      } else {
        ++i;
      }
    }
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpuSeconds = WallSweep::ThreadCpuSeconds() - cpuStart;
  result.bodies = static_cast<int>(alive.size());
  // A mismatch only prints a warning; the result is still returned.
  if (physics->StepCount() != steps) {
    std::fprintf(stderr, "wall-sweep: the engine ran %lld physics steps, not %d\n",
                 static_cast<long long>(physics->StepCount()), steps);
  }
  // A box that fell off leaves its height at NaN. The ActiveSelf test covers one destroyed in the
  // last step, which no further frame has removed but which was already deactivated.
  if (SceneObject* b = firstBox.Get(); b && b->ActiveSelf()) result.y0 = b->transform.Position().y;
  if (SceneObject* b = lastWallBox.Get(); b && b->ActiveSelf()) result.yLastWall = b->transform.Position().y;
  return result;
}

}  // namespace cw::bench
