// The cost of one headless game frame (input, physics steps, logic, sequences, tweens; no drawing) in
// the three situations that weigh most: a built Level01 with the runner running and the hand sweeping
// the track, the end platform standing with its 91 multiplier blocks and its vases, and the end
// sequence's slide through the walls. Each iteration is one frame of 1/60 s. A run that ends (the
// runner dies or the level is finished) is set up again with the clock stopped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SaveStore.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "level/LevelCreator.h"
#include "runner/PlayerScript.h"
#include "tests/support/ContentScope.h"
#include "tests/support/GameWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Content from the source tree, a save store in a fresh temporary folder, quiet content errors.
struct BenchEnvironment {
  BenchEnvironment() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cw_bench_game_XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) dataDir = made;
    cw::SaveStore::Open(dataDir);
    cw::Analytics::Open({});
    cw::Screen::SetSize(kWidth, kHeight);
  }
  ~BenchEnvironment() {
    cw::Analytics::Close();
    cw::SaveStore::Close();
    std::error_code ignored;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
  }
  cw::test::ContentScope content;
  std::string dataDir;
};

BenchEnvironment& Environment() {
  static BenchEnvironment env;
  return env;
}

// A finger held down, swinging the hand from side to side across the track and a little forward.
class Sweeper {
 public:
  void Down() {
    frame_ = 0;
    cw::Input::InjectTouch(0, cw::TouchPhase::Began, kWidth * 0.5f, kHeight * 0.3f);
  }
  void Move() {
    const float t = static_cast<float>(++frame_) * kDt;
    const float units = 6.0f * std::sin(2.0f * 3.14159265f * t / 1.2f);
    const float forward = 6.0f * std::min(1.0f, t);
    cw::Input::InjectTouch(0, cw::TouchPhase::Moved, kWidth * (0.5f + units / 60.0f),
                           kHeight * 0.3f + forward * kWidth / 72.0f);
  }
  void Up() { cw::Input::InjectTouch(0, cw::TouchPhase::Ended, kWidth * 0.5f, kHeight * 0.3f); }

 private:
  int frame_ = 0;
};

// One timed frame; the slowest one is kept, since a single long frame is a visible hitch.
class FrameTimer {
 public:
  void Frame(cw::World& world) {
    const auto start = std::chrono::steady_clock::now();
    world.Frame(kDt);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worstMs_ = std::max(worstMs_, ms);
  }
  void Report(benchmark::State& state) const { state.counters["worst_ms"] = worstMs_; }

 private:
  double worstMs_ = 0.0;
};

// The shipped scene on Level01: built, started by a touch, played with the sweeping finger.
void BM_Level01Frame(benchmark::State& state) {
  Environment();
  cw::Random::Seed(1);
  cw::Time::SetTimeScale(1.0f);
  cw::SaveStore::Instance().SetInt("Level", 1);
  cw::Input::Reset();
  cw::World world;
  world.AddSystem(std::make_unique<cw::Input>());
  world.AddSystem(std::make_unique<cw::UiSystem>());
  auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/Main");
  if (!scene) {
    state.SkipWithError("Scenes/Main could not be loaded");
    return;
  }
  scene->Instantiate();
  GameManager* game = GameManager::instance;
  Sweeper finger;
  int runs = 0;

  // Builds the saved level (or waits for the start-up build) and starts it with a touch.
  auto begin = [&] {
    finger.Up();
    if (runs > 0) game->ResetLevel();
    for (int i = 0; i < 600 && (!game->playerScript || game->levelCreator->IsBuilding()); ++i) world.Frame(kDt);
    world.RunFor(1.0f, kDt);
    finger.Down();
    world.Frame(kDt);
    ++runs;
  };
  begin();
  if (!game->gameStarted) {
    state.SkipWithError("the level did not start");
    return;
  }

  FrameTimer timer;
  for (auto _ : state) {
    finger.Move();
    timer.Frame(world);
    PlayerScript* runner = game->playerScript.Get();
    if (!runner || runner->isDead || !game->gameStarted || runner->inputController->hitCheckers) {
      state.PauseTiming();
      cw::SaveStore::Instance().SetInt("Level", 1);
      game->currentLevel = 1;
      game->currentLevelActual = 1;
      begin();
      state.ResumeTiming();
    }
  }
  state.counters["runs"] = runs;
  timer.Report(state);
}
BENCHMARK(BM_Level01Frame)->Unit(benchmark::kMillisecond)->Iterations(1800);

// The platform standing idle once its vases are placed: 91 blocks with their bricks, the vases, the track.
void BM_EndPlatformFrame(benchmark::State& state) {
  Environment();
  cw::Random::Seed(2);
  cw::Time::SetTimeScale(1.0f);
  cw::World world;
  cw::test::EndStretch stretch;
  if (!stretch.Build(world, false)) {
    state.SkipWithError("End/EndPlatform could not be loaded");
    return;
  }
  world.RunFor(8.0f, kDt);  // every vase placed
  FrameTimer timer;
  for (auto _ : state) timer.Frame(world);
  timer.Report(state);
}
BENCHMARK(BM_EndPlatformFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// From the finish line to the complete screen: the ride on the hand, the end sequence and the slide
// that breaks the walls (the heaviest frames of a level), over and over.
void BM_EndSequenceFrame(benchmark::State& state) {
  Environment();
  cw::Random::Seed(3);
  cw::Time::SetTimeScale(1.0f);
  cw::World world;
  cw::test::EndStretch stretch;
  int runs = 0;
  int32_t level = 0;
  int finished = 0;  // runs whose slide broke at least one wall and that reached the complete screen
  auto begin = [&] {
    if (runs > 0) {
      if (stretch.game->endMultiplier >= 1.0f && stretch.game->currentLevel > level) ++finished;
      stretch.Destroy(world);
    }
    cw::Time::SetTimeScale(1.0f);
    if (stretch.Build(world, true)) stretch.runner->StartRunning();
    // The first physics step with the platform's bricks in the world is a loading cost (the builder
    // pays it under the loading screen), not a frame of play.
    world.RunFor(0.1f, kDt);
    level = stretch.game->currentLevel;
    ++runs;
  };
  begin();
  if (!stretch.runner) {
    state.SkipWithError("Runner/Player could not be loaded");
    return;
  }
  int frames = 0;
  FrameTimer timer;
  for (auto _ : state) {
    timer.Frame(world);
    // The whole stretch, to the complete screen, takes under 20 s of game time; then it starts again.
    if (++frames >= 22 * 60 || stretch.runner->isDead) {
      state.PauseTiming();
      frames = 0;
      begin();
      state.ResumeTiming();
    }
  }
  state.counters["runs"] = runs;
  state.counters["finished"] = finished;
  timer.Report(state);
}
BENCHMARK(BM_EndSequenceFrame)->Unit(benchmark::kMillisecond)->Iterations(3 * 22 * 60);

}  // namespace

BENCHMARK_MAIN();
