// Destroying many render components at once (a wall of pieces cleared away): the objects are removed
// at the end of the frame and each renderer leaves the render registry. The pieces hang under one
// object, so the cost measured is the components' own, not the scene's list of root objects.
// Run: build/bench/render/cw_bench_render --benchmark_filter=DestroyRenderers
#include <benchmark/benchmark.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace {

// Arg: how many renderers are destroyed in one frame, beside 2,000 that stay.
void BM_DestroyRenderers(benchmark::State& state) {
    cw::World world;
    for (int i = 0; i < 2000; ++i) cw::SceneObject::Create("Stays")->AddComponent<cw::MeshRenderer>();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        cw::SceneObject* wall = cw::SceneObject::Create("Wall");
        for (int i = 0; i < n; ++i) cw::SceneObject::Create("Piece", wall)->AddComponent<cw::MeshRenderer>();
        state.ResumeTiming();
        cw::SceneObject::Destroy(wall);
        world.Frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(cw::RenderRegistry<cw::MeshRenderer>::All().size());
    }
}
BENCHMARK(BM_DestroyRenderers)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
