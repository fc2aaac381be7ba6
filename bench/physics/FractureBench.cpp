// Geometry costs behind breaking things: slicing a 10,000-triangle mesh by a plane, and preparing a
// 2,000-triangle vase into 12 physics pieces (cut, meshes, scene objects and components).
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/Primitives.h"
#include "engine/fracture/Fracturable.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace {

void BM_Slice10kTriangles(benchmark::State& state) {
  auto mesh = cw::Primitives::Sphere(1.0f, 100, 51);
  // The slicer is built once from twice the mesh's vertex count and reused, so its construction is
  // not part of the timing.
  cw::MeshSlicer slicer(mesh->vertices.size() * 2);
  // The plane passes about 0.14 from the centre of the unit sphere, tilted against the axes, so
  // each slice really divides the mesh.
  const cw::Plane plane = cw::Plane::FromNormalAndPoint(glm::normalize(cw::Vec3(0.3f, 1.0f, 0.2f)), cw::Vec3(0.1f));
  for (auto _ : state) {
    benchmark::DoNotOptimize(slicer.Slice(*mesh, plane, true));
  }
  state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
}

// The profile begins and ends with a first coordinate of 0, so the outline meets the axis at both
// ends.
std::shared_ptr<cw::Mesh> Vase() {
  return cw::Primitives::Lathe({{0, 0}, {0.3f, 0}, {0.45f, 0.15f}, {0.5f, 0.4f}, {0.5f, 0.6f}, {0.45f, 0.9f},
                                {0.3f, 1.05f}, {0.2f, 1.2f}, {0.25f, 1.3f}, {0.3f, 1.4f}, {0, 1.4f}},
                               112);
}

void BM_PrepareVaseInto12(benchmark::State& state) {
  cw::World world;
  auto mesh = Vase();
  // Seeded once, before the loop: a run starts from the same random state, but its iterations do
  // not restart it.
  cw::Random::Seed(5);
  for (auto _ : state) {
    // Every iteration needs a fresh vase that has not been prepared yet. Only Prepare runs on the
    // clock; the source mesh is shared by all the vases.
    state.PauseTiming();
    cw::SceneObject* vase = cw::SceneObject::Create("Vase");
    vase->AddComponent<cw::MeshHolder>()->sharedMesh = mesh;
    auto* f = vase->AddComponent<cw::Fracturable>();
    f->pieces = 12;
    state.ResumeTiming();
    benchmark::DoNotOptimize(f->Prepare());
    state.PauseTiming();
    // The pieces have a root of their own, destroyed separately and looked up through f while the
    // vase still exists.
    cw::SceneObject::Destroy(f->PiecesRoot());
    cw::SceneObject::Destroy(vase);
    // A frame of zero length lets the destroyed objects go without moving time forward.
    world.Frame(0.0f);
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
}

BENCHMARK(BM_Slice10kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareVaseInto12)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
