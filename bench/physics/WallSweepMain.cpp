// Runs wall-sweep through the engine and on raw Bullet, prints the result line of each and their ratio.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/physics/WallSweepScenario.h"

namespace {

cw::bench::WallSweepResult gRaw, gEngine;

void BM_WallSweepRawBullet(benchmark::State& state) {
  for (auto _ : state) {
    gRaw = cw::bench::RunRawBullet();
    state.SetIterationTime(gRaw.seconds);
  }
  state.counters["bodies"] = gRaw.bodies;
}

void BM_WallSweepEngine(benchmark::State& state) {
  for (auto _ : state) {
    gEngine = cw::bench::RunEngine();
    state.SetIterationTime(gEngine.seconds);
  }
  state.counters["bodies"] = gEngine.bodies;
}

BENCHMARK(BM_WallSweepRawBullet)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallSweepEngine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gRaw.seconds > 0) gRaw.Print("raw bullet");
  if (gEngine.seconds > 0) gEngine.Print("engine");
  if (gRaw.seconds > 0 && gEngine.seconds > 0)
    std::printf("ratio engine/raw=%.3f (target <= 1.15)\n", gEngine.seconds / gRaw.seconds);
  return 0;
}
