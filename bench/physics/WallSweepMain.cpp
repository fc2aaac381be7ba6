// Runs wall-sweep on raw Bullet and through the engine in interleaved rounds (raw, engine, raw,
// engine...), prints each run's result line and the ratio of each round, then the median ratio, by the
// wall clock and by each side's CPU time (which leaves out time the core was given to others). One
// run of each side swings with whatever else the machine does; the median of paired rounds does not.
//
//   cw_bench_wall_sweep [--rounds N] [--only raw|engine] [--steps N]
//
// --only runs one side (for a profiler); --steps shortens every run (for an instruction counter, whose
// slowdown makes the full 3000 steps take many minutes). The result line always says how many steps ran.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/physics/WallSweepScenario.h"

namespace {

constexpr double kTargetRatio = 1.05;

struct Options {
  int rounds = 5;
  int steps = cw::bench::WallSweep::kSteps;
  bool raw = true;
  bool engine = true;
};

bool ParseCount(const char* flag, const char* text, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = text ? std::strtol(text, &end, 10) : 0;
  if (!text || *text == '\0' || *end != '\0' || v < lo || v > hi) {
    std::fprintf(stderr, "wall-sweep: %s needs a whole number from %d to %d, got \"%s\"\n", flag, lo, hi,
                 text ? text : "");
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--rounds") {
      if (!ParseCount("--rounds", value, 1, 1000, o.rounds)) return false;
      ++i;
    } else if (a == "--steps") {
      if (!ParseCount("--steps", value, 1, cw::bench::WallSweep::kSteps, o.steps)) return false;
      ++i;
    } else if (a == "--only") {
      const std::string side = value ? value : "";
      if (side != "raw" && side != "engine") {
        std::fprintf(stderr, "wall-sweep: --only takes \"raw\" or \"engine\", got \"%s\"\n", side.c_str());
        return false;
      }
      o.raw = side == "raw";
      o.engine = side == "engine";
      ++i;
    } else {
      std::fprintf(stderr, "wall-sweep: unknown argument \"%s\" (use --rounds N, --only raw|engine, --steps N)\n",
                   a.c_str());
      return false;
    }
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  std::vector<double> ratios, cpuRatios, rawSeconds, engineSeconds;
  for (int r = 1; r <= o.rounds; ++r) {
    std::printf("== round %d of %d\n", r, o.rounds);
    cw::bench::WallSweepResult raw, engine;
    if (o.raw) {
      raw = cw::bench::RunRawBullet(o.steps);
      raw.Print("raw bullet");
      rawSeconds.push_back(raw.seconds);
    }
    if (o.engine) {
      engine = cw::bench::RunEngine(o.steps);
      engine.Print("engine");
      engineSeconds.push_back(engine.seconds);
    }
    if (o.raw && o.engine && raw.seconds > 0 && raw.cpuSeconds > 0) {
      ratios.push_back(engine.seconds / raw.seconds);
      cpuRatios.push_back(engine.cpuSeconds / raw.cpuSeconds);
      std::printf("round %d ratio engine/raw=%.3f (cpu %.3f)\n", r, ratios.back(), cpuRatios.back());
    }
    std::fflush(stdout);
  }
  if (!rawSeconds.empty()) std::printf("median raw bullet seconds=%.4f\n", Median(rawSeconds));
  if (!engineSeconds.empty()) std::printf("median engine seconds=%.4f\n", Median(engineSeconds));
  if (!ratios.empty()) {
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("median ratio engine/raw=%.3f over %zu rounds (range %.3f-%.3f, target <= %.2f)\n", Median(ratios),
                ratios.size(), *lo, *hi, kTargetRatio);
    const auto [clo, chi] = std::minmax_element(cpuRatios.begin(), cpuRatios.end());
    std::printf("median cpu ratio engine/raw=%.3f (range %.3f-%.3f)\n", Median(cpuRatios), *clo, *chi);
  }
  return 0;
}
