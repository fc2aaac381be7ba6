// Closest-distance queries on a 2,000-vertex path (target: under 20 us each), plus building and
// sampling for reference.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/path/Path.h"

namespace cw {
namespace {

// A winding track about 2,000 units long with a vertex every unit, like a long level.
PathAnchors WindingTrack(PathSpace space) {
  PathAnchors a;
  a.space = space;
  for (int i = 0; i <= 40; ++i) {
    float z = i * 45.0f;
    a.points.push_back({25.0f * std::sin(i * 0.9f), space == PathSpace::ThreeD ? 4.0f * std::sin(i * 0.5f) : 0.0f, z});
  }
  a.spacing = 1.0f;
  return a;
}

// The winding track with its spacing chosen to give 2,000 vertices.
Path TwoThousandVertices(PathSpace space) {
  PathAnchors a = WindingTrack(space);
  a.spacing = Path::Build(a).Length() / 1999.0f;
  return Path::Build(a);
}

// Query points scattered around the track, near and far.
std::vector<Vec3> Queries(const Path& p, int count) {
  std::vector<Vec3> out;
  for (int i = 0; i < count; ++i) {
    float d = p.Length() * (i * 0.618034f - std::floor(i * 0.618034f));
    Vec3 side = p.RotationAtDistance(d) * kRight;
    out.push_back(p.PointAtDistance(d) + side * float((i % 7) - 3) * 3.0f + Vec3(0, (i % 3) * 1.5f, 0));
  }
  return out;
}

void BM_ClosestDistance(benchmark::State& state) {
  Path p = TwoThousandVertices(static_cast<PathSpace>(state.range(0)));
  std::vector<Vec3> queries = Queries(p, 1024);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.ClosestDistance(queries[i++ & 1023]));
  }
  state.counters["vertices"] = p.VertexCount();
}
BENCHMARK(BM_ClosestDistance)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ClosestDistanceFarAway(benchmark::State& state) {
  // A point far from everything defeats most pruning: the worst case.
  Path p = TwoThousandVertices(PathSpace::Planar);
  Vec3 q(5000.0f, 0.0f, 900.0f);
  for (auto _ : state) benchmark::DoNotOptimize(p.ClosestDistance(q));
  state.counters["vertices"] = p.VertexCount();
}
BENCHMARK(BM_ClosestDistanceFarAway)->Unit(benchmark::kMicrosecond);

void BM_PointAndRotationAtDistance(benchmark::State& state) {
  Path p = Path::Build(WindingTrack(PathSpace::ThreeD));
  float d = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.PointAtDistance(d));
    benchmark::DoNotOptimize(p.RotationAtDistance(d));
    d += 0.37f;
  }
}
BENCHMARK(BM_PointAndRotationAtDistance);

void BM_Build(benchmark::State& state) {
  PathAnchors a = WindingTrack(static_cast<PathSpace>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Path::Build(a).VertexCount());
}
BENCHMARK(BM_Build)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cw

BENCHMARK_MAIN();
