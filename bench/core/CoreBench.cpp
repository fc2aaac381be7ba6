// The engine base under load: object churn, template copies, many running tweens, many waiting
// sequences. Targets: a 100-object template copy under 200 us; 10,000 tweens advanced under 1 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/runtime/World.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenService.h"

using namespace cw;

namespace {

// Each Waiter starts one sequence that parks on a wait of 1000 and, once that runs out, parks
// again. Loop never returns, so a sequence does not finish by itself and keeps its place among
// those the resume benchmark walks.
struct Waiter : Component {
  void OnStart() override { StartSequence(Loop()); }
  Sequence Loop() {
    for (;;) co_await Wait(1000.0f);
  }
};

}  // namespace

static void BM_CreateAndDestroy10k(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    SceneObject* root = SceneObject::Create("root");
    // Every fourth object has no parent: of the 10,000, 2,500 become roots of the scene and 7,500
    // hang under root, so both kinds of creation are timed.
    for (int i = 0; i < 10000; ++i) SceneObject::Create("o", i % 4 == 0 ? nullptr : root);
    SceneObject::Destroy(root);
    // Destroying root does not reach the 2,500 parentless objects, so they are destroyed one by
    // one from the scene's list of roots.
    auto roots = world.GetScene().RootObjects();
    for (auto* o : roots) SceneObject::Destroy(o);
    world.Frame(1.0f / 60.0f);  // removal happens at the end of the frame
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateAndDestroy10k)->Unit(benchmark::kMillisecond);

static void BM_CopyTemplateOf100Objects(benchmark::State& state) {
  World world;
  // Ten rows of ten pieces with a transform each and a reference that must be remapped.
  nlohmann::json root = {{"name", "wall"}, {"children", nlohmann::json::array()}};
  for (int r = 0; r < 10; ++r) {
    // The row node is itself one of its ten objects: 10 rows of 1 + 9 make 100, and the wall node
    // above them makes 101.
    nlohmann::json row = {{"name", "row" + std::to_string(r)}, {"position", {0, r, 0}}, {"children", nlohmann::json::array()}};
    for (int c = 0; c < 9; ++c) row["children"].push_back({{"name", "piece"}, {"position", {c, 0, 0}}, {"layer", 10}, {"tag", "Obstacle"}});
    root["children"].push_back(row);
  }
  auto tpl = Template::FromNode(root);
  int n = 0;
  for (auto _ : state) {
    SceneObject* copy = tpl->Instantiate(Vec3(0, 0, static_cast<float>(n++)), Quat(1, 0, 0, 0));
    benchmark::DoNotOptimize(copy);
    // Clearing up stays off the clock. The frame is still needed, because without it the destroyed
    // copies would pile up and later iterations would run in an ever larger scene.
    state.PauseTiming();
    SceneObject::Destroy(copy);
    world.Frame(1.0f / 60.0f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyTemplateOf100Objects)->Unit(benchmark::kMicrosecond);

static void BM_Advance10kTweens(benchmark::State& state) {
  World world;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 10000; ++i) {
    objects.push_back(SceneObject::Create("t"));
    // A duration of 1e6 against steps of 1/60 would take 60 million iterations to run out, so the
    // tweens stay in mid-flight throughout.
    Tween::LocalMove(objects.back(), Vec3(1, 2, 3), 1e6f).SetLoops(-1);
  }
  // Advance is called directly rather than through Frame, which leaves the rest of a frame's work
  // out of the figure.
  for (auto _ : state) world.Tweens().Advance(1.0f / 60.0f, 1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Advance10kTweens)->Unit(benchmark::kMicrosecond);

static void BM_Resume10kWaitingSequences(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) SceneObject::Create("w")->AddComponent<Waiter>();
  world.Frame(1.0f / 60.0f);  // starts them
  for (auto _ : state) world.ResumeSequences();
  // Reported so that a reader can see whether the timed calls really had 10,000 sequences to go
  // through.
  state.counters["sequences"] = static_cast<double>(world.SequenceCount());
}
BENCHMARK(BM_Resume10kWaitingSequences)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
