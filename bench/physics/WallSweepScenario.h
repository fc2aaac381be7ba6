// The "wall-sweep" rigid-body workload: one description of the world, shared by the raw Bullet run and
// the engine run so both build exactly the same bodies in the same order.
#pragma once

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace cw::bench {

struct WallSweep {
  static constexpr int kSteps = 3000;
  static constexpr float kDt = 1.0f / 60.0f;
  static constexpr float kGravity = -9.81f;
  static constexpr float kFriction = 0.5f;
  static constexpr float kRemoveBelowY = -10.0f;
  static constexpr int kFirstBox = 0;
  static constexpr int kLastWallBox = 684;
  static constexpr Vec3 kHandHalfExtents{1.0f, 0.5f, 1.0f};

  // Ground: 24 x 300 quads of 1 x 2 at y = 0, two triangles each, in the scenario's order.
  static void Ground(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) {
    vertices.clear();
    indices.clear();
    for (int iz = 0; iz < 300; ++iz) {
      for (int ix = 0; ix < 24; ++ix) {
        float x0 = -12.0f + ix, x1 = x0 + 1.0f, z0 = 2.0f * iz, z1 = z0 + 2.0f;
        uint32_t b = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}});
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      }
    }
  }
  static std::vector<Vec3> BoxCentres() {
    std::vector<Vec3> out;
    for (int k = 0; k < 20; ++k)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 6; ++i)
          for (int d = 0; d < 2; ++d) out.emplace_back(-2.5f + i, 0.5f + j, 30.0f + 25.0f * k - 0.5f + d);
    return out;
  }
  static std::vector<Vec3> SphereCentres() {
    std::vector<Vec3> out;
    for (int p = 0; p < 5; ++p)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          for (int d = 0; d < 3; ++d) out.emplace_back(6.0f + i - 1, 0.5f + j, 40.0f + 100.0f * p + d - 1);
    return out;
  }
  // CPU time of the calling thread: unlike the wall clock, it leaves out the time others' work on a
  // shared machine took the core away.
  static double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
  }
  static Vec3 HandPose(double t) { return Vec3(static_cast<float>(8.0 * std::sin(2.0 * t)), 1.0f, static_cast<float>(10.0 * t)); }
};

struct WallSweepResult {
  int steps = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // the same steps' CPU time
  double setupSeconds = 0;
  int bodies = 0;
  float y0 = NAN;
  float yLastWall = NAN;

  void Print(const char* label) const {
    std::printf("[%s]\nsteps=%d seconds=%.4f bodies=%d y0=%s\n# setup_seconds=%.4f y_lastwall=%s cpu_seconds=%.4f\n",
                label, steps, seconds, bodies, Num(y0).c_str(), setupSeconds, Num(yLastWall).c_str(), cpuSeconds);
  }
  static std::string Num(float v) {
    if (std::isnan(v)) return "nan";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
  }
};

// Each runs the first `steps` steps of the scenario (all of them unless a profiler needs a shorter run).
WallSweepResult RunRawBullet(int steps = WallSweep::kSteps);
WallSweepResult RunEngine(int steps = WallSweep::kSteps);

}  // namespace cw::bench
