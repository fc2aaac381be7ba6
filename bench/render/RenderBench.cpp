// Frame cost of the benchmark scene (1,500 lit boxes, 91 labelled multiplier blocks, 60 vases, shadows,
// sky, trail, particles and a small interface) drawn offscreen at 540 x 960 through the app's own path
// (AppDisplay: pump, World::Frame with the renderer's OnRender, present), plus the renderer's own CPU
// work alone (culling; culling and batching), which shows how much of submit_ms is the driver's.
// Counters: fps (whole frames per second, GPU work included: each frame ends with glFinish),
// submit_ms (CPU time the renderer spends building and submitting a frame), process_cpu_ms (CPU time of
// all threads per frame, the software rasteriser's included: steadier than fps on a busy machine),
// draw_calls, triangles.
// Run: SDL_VIDEODRIVER=offscreen build/bench/render/cw_bench_render
#include <GLES3/gl3.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/AppDisplay.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawBatches.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/gl/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/World.h"
#include "engine/ui/UiSystem.h"

namespace cw {
namespace {

// One world and display for the whole run: opening a GL context per benchmark would dominate.
struct Stage {
    std::unique_ptr<World> world;
    std::unique_ptr<AppDisplay> display;
    BenchScene scene;
    std::string error;

    Stage() {
        world = std::make_unique<World>();
        world->AddSystem(std::make_unique<Input>());
        world->AddSystem(std::make_unique<UiSystem>());
        DisplayOptions o;
        o.offscreen = true;
        o.width = 540;
        o.height = 960;
        display = AppDisplay::Open(o, *world, &error);
        if (display) scene = BuildBenchScene(true);
    }
    ~Stage() {
        display.reset();
        world.reset();
    }
    void Frame(float t) {
        display->PumpEvents();
        AnimateBenchScene(scene, t);
        world->Frame(1.0f / 60.0f);
        display->Present();
        glFinish();
    }
};

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3);
}

Stage& GetStage() {
    static Stage stage;
    return stage;
}

// Argument: the shadow map resolution, 0 (lowest, what the game uses) to 3 (highest); -1 turns the
// sun's shadows off to show what they cost.
void BM_OffscreenFrame(benchmark::State& state) {
    Stage& s = GetStage();
    if (!s.display) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    Light* sun = Light::Main();
    if (sun) sun->shadows = state.range(0) >= 0;
    if (state.range(0) >= 0) QualitySettings::SetShadowResolution(static_cast<ShadowResolution>(state.range(0)));
    float t = 0.0f;
    for (int i = 0; i < 10; ++i) s.Frame(t += 1.0f / 60.0f);  // uploads and shadow map outside the timing
    double submit = 0.0;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        s.Frame(t += 1.0f / 60.0f);
        submit += s.display->GetRenderer()->Stats().submitMs;
    }
    const double cpu = ProcessCpuMs() - cpuStart;
    const RenderStats& st = s.display->GetRenderer()->Stats();
    state.counters["process_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["submit_ms"] = submit / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["triangles"] = st.triangles;
    state.counters["visible"] = st.visibleRenderers;
    state.counters["casters"] = st.shadowCasters;
    state.SetLabel(std::to_string(s.scene.boxes) + " boxes, " + std::to_string(s.scene.blocks) + " blocks, " +
                   std::to_string(s.scene.vases) + " vases");
}
BENCHMARK(BM_OffscreenFrame)->ArgName("shadow_resolution")->Arg(0)->Arg(2)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_CollectVisible(benchmark::State& state) {
    Stage& s = GetStage();
    if (!s.display) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        const auto visible = Renderer::CollectVisible(*s.scene.camera, 540.0f / 960.0f);
        n = visible.size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["visible"] = static_cast<double>(n);
}
BENCHMARK(BM_CollectVisible)->Unit(benchmark::kMicrosecond);

// The renderer's own CPU share of a frame without the driver: culling plus sorting the visible
// meshes' draws into instanced batches.
void BM_CullAndBatch(benchmark::State& state) {
    Stage& s = GetStage();
    if (!s.display) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<MeshRenderer*> visible;
    std::vector<DrawItem> items;
    std::vector<DrawBatch> batches;
    const Vec3 eye = s.scene.camera->Owner()->transform.Position();
    for (auto _ : state) {
        Renderer::CollectVisible(*s.scene.camera, 540.0f / 960.0f, visible);
        items.clear();
        for (MeshRenderer* r : visible) {
            const Material* m = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials.front().get();
            if (!m || m->IsTransparent()) continue;
            // The mesh's address stands in for its GPU copy: batching only compares identities.
            items.push_back({reinterpret_cast<const GpuMesh*>(r->DrawnMesh().get()), 0, m, r->receiveShadows,
                             &r->Owner()->transform.LocalToWorld(), glm::distance(r->WorldBounds().center, eye)});
        }
        BuildOpaqueBatches(items, batches);
        benchmark::DoNotOptimize(batches.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["batches"] = static_cast<double>(batches.size());
}
BENCHMARK(BM_CullAndBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
