// Soak: plays the shipped game headless for a long stretch of game time (30 minutes unless told
// otherwise), level after level, and prints resident memory and the heap in use at every level
// build. Each level's templates stay cached once loaded, so memory grows until every level has been
// built once; from then on it must stay flat: it prints the spread after that first round and exits 1
// when it is over the limit (2 MB unless told otherwise). tools/soak.py does the same for the game
// itself playing with --autoplay.
//
//   cw_soak [--minutes M] [--limit-mb L] [--content DIR]
//
// The player here only presses what a player presses to go on: slide to start, then "Restart" after
// a fall. Every second fall counts as a win: the saved level moves on, so the builds go through the
// whole list of levels, not one level over and over.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SaveStore.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Template.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "level/LevelCreator.h"
#include "tests/support/ContentScope.h"

namespace {

double ResidentMb() {
  long pages = 0, resident = 0;
  std::ifstream in("/proc/self/statm");
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  double minutes = 30, limitMb = 2;
  std::string content = cw::test::ShippedContent();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--minutes") minutes = std::atof(argv[i + 1]);
    else if (a == "--limit-mb") limitMb = std::atof(argv[i + 1]);
    else if (a == "--content") content = argv[i + 1];
  }
  cw::Log::SetLevel(cw::LogLevel::Warning);
  cw::test::ContentScope contentScope(content);
  cw::Random::Seed(7);
  const auto data = std::filesystem::temp_directory_path() / ("cw_soak_" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  cw::SaveStore::Open(data);
  cw::Analytics::Open(data);

  struct Sample {
    int build;
    double gameSeconds, residentMb, heapMb;
  };
  std::vector<Sample> samples;
  size_t roundDone = 0;  // the first sample taken after every level had been built once
  std::set<int32_t> levelsBuilt;
  {
    cw::World world;
    world.AddSystem(std::make_unique<cw::Input>());
    auto* ui = world.AddSystem(std::make_unique<cw::UiSystem>());
    auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/Main");
    if (!scene) {
      std::fprintf(stderr, "soak: Scenes/Main cannot be loaded from %s\n", content.c_str());
      return 1;
    }
    scene->Instantiate();
    const float dt = 1.0f / 60.0f;
    const long frames = static_cast<long>(minutes * 60.0 * 60.0);
    int builds = 1, falls = 0;
    double idleSince = 0;
    std::printf("%6s %10s %12s %10s\n", "build", "game s", "resident MB", "heap MB");
    for (long f = 0; f < frames; ++f) {
      world.Frame(dt);
      GameManager* game = GameManager::instance;
      if (!game) continue;
      const double now = cw::Time::time();
      if (!game->gameStarted) {
        // The menu waits for a slide; give the level a moment to show first, as a player would.
        if (idleSince == 0) idleSince = now;
        if (now - idleSince > 1.0) game->StartGame();
        continue;
      }
      idleSince = 0;
      const bool restart = ui->Press("RestartButton");
      const bool next = !restart && (ui->Press("NextButton") || ui->Press("UnlockButton"));
      if (!restart && !next) continue;
      if (restart && ++falls % 2 == 0) game->IncrementLevel();
      // The heap is read before the next build starts, with the last level's pieces gone.
      samples.push_back({builds, now, ResidentMb(), HeapMb()});
      levelsBuilt.insert(game->currentLevelActual);
      if (roundDone == 0 && levelsBuilt.size() >= game->levelNames.size()) roundDone = samples.size();
      std::printf("%6d %10.1f %12.2f %10.2f\n", builds, now, samples.back().residentMb, samples.back().heapMb);
      std::fflush(stdout);
      ++builds;
      game->gameStarted = false;
    }
  }
  cw::Analytics::Close();
  cw::SaveStore::Close();
  std::filesystem::remove_all(data);
  if (roundDone == 0 || samples.size() < roundDone + 2) {
    std::printf("soak: %zu level builds in %.0f minutes, not enough to compare after every level was built once\n",
                samples.size(), minutes);
    return 1;
  }
  const size_t from = roundDone;
  double lo = samples[from].residentMb, hi = lo, heapLo = samples[from].heapMb, heapHi = heapLo;
  for (size_t i = from; i < samples.size(); ++i) {
    lo = std::min(lo, samples[i].residentMb);
    hi = std::max(hi, samples[i].residentMb);
    heapLo = std::min(heapLo, samples[i].heapMb);
    heapHi = std::max(heapHi, samples[i].heapMb);
  }
  const double residentPerBuild =
      (samples.back().residentMb - samples[from].residentMb) * 1024.0 / static_cast<double>(samples.size() - 1 - from);
  std::printf("soak: %zu level builds in %.0f minutes of game time; from build %d on (every level built once): "
              "resident %.2f..%.2f MB (spread %.2f, %.1f KB per build), heap %.2f..%.2f MB\n",
              samples.size(), minutes, samples[from].build, lo, hi, hi - lo, residentPerBuild, heapLo, heapHi);
  const bool flat = hi - lo <= limitMb;
  std::printf("soak: %s (limit %.1f MB)\n", flat ? "flat" : "GROWING", limitMb);
  return flat ? 0 : 1;
}
