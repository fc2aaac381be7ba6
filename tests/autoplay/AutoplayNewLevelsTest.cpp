// Levels the autoplay has never seen: written from a seed with the shipped item kinds on every shipped
// track, with a gap of every kind. The set must put each gap kind on a straight stretch and on a curve
// (checked on the built levels), and the autoplay must complete every one of them.
//
// The play test is not yet run by default: the autoplay still loses some of these levels (see
// autoplay/README.md). Run it with --gtest_also_run_disabled_tests.
#include <cmath>
#include <map>
#include <set>

#include "autoplay/ItemRoles.h"
#include "engine/path/PathHolder.h"
#include "level/LevelCreator.h"
#include "tests/autoplay/AutoplayFixture.h"
#include "tests/autoplay/GeneratedLevels.h"

using autoplaytest::AutoplayRun;
using cw::autoplay::HumanLimits;
namespace fs = std::filesystem;

namespace {

// How far the track turns over the 16 units around a distance, in degrees.
float TurnAround(cw::PathHolder& path, float d) {
  const cw::Vec3 a = path.RotationAtDistance(d - 8.0f, cw::EndOfPath::Stop) * cw::kForward;
  const cw::Vec3 b = path.RotationAtDistance(d + 8.0f, cw::EndOfPath::Stop) * cw::kForward;
  const float c = std::clamp((a.x * b.x + a.z * b.z) / std::max(1e-6f, std::hypot(a.x, a.z) * std::hypot(b.x, b.z)),
                             -1.0f, 1.0f);
  return std::acos(c) * 57.2957795f;
}

struct NewLevels {
  std::set<std::string> gapKinds;
  std::vector<std::pair<std::string, nlohmann::json>> levels;
  cw::test::ScratchDir scratch;
  fs::path content;
};

constexpr int kLevelsPerTrack = 3;

void WriteNewLevels(NewLevels& out) {
  const fs::path shipped = CW_SOURCE_DIR "/content";
  const auto kinds = autoplaytest::ShippedKinds(shipped);
  const auto tracks = autoplaytest::ShippedTracks(shipped);
  ASSERT_FALSE(kinds.empty());
  ASSERT_GE(tracks.size(), 2u);
  for (const auto& k : kinds) {
    if (k.gap) out.gapKinds.insert(k.name);
  }
  ASSERT_FALSE(out.gapKinds.empty());
  uint32_t seed = 100;
  for (const std::string& track : tracks) {
    for (int n = 0; n < kLevelsPerTrack; ++n, ++seed) {
      out.levels.emplace_back("Generated" + std::to_string(seed), autoplaytest::GeneratedLevel(kinds, track, seed));
    }
  }
  out.content = out.scratch.path / "content";
  autoplaytest::WriteContentWith(shipped, out.content, out.levels);
}

}  // namespace

TEST(AutoplayNewLevels, GeneratedLevelsPutEveryGapKindOnStraightsAndCurves) {
  NewLevels set;
  ASSERT_NO_FATAL_FAILURE(WriteNewLevels(set));
  std::map<std::string, std::pair<int, int>> stretches;  // gap kind -> (on straights, on curves)
  for (const auto& [name, definition] : set.levels) {
    AutoplayRun run(set.content.string(), HumanLimits::Full(), 1);
    ASSERT_TRUE(run.Load(name)) << name;
    ASSERT_TRUE(run.RunUntil(8.0f, [&] { return !run.Events("level_ready").empty(); })) << name;
    PlayerScript* runner = run.game->playerScript.Get();
    ASSERT_NE(runner, nullptr);
    cw::PathHolder* path = runner->myPath.Get();
    ASSERT_NE(path, nullptr);
    int gaps = 0;
    for (cw::SceneObject* item : run.game->Owner()->Children()) {
      const ItemKind* kind = run.game->levelCreator->KindOf(*item);
      if (!kind || !kind->gap) continue;
      ++gaps;
      const float turn = TurnAround(*path, path->ClosestDistance(item->transform.Position()));
      if (turn < 4.0f) ++stretches[kind->name].first;
      if (turn > 8.0f) ++stretches[kind->name].second;
    }
    EXPECT_EQ(gaps, static_cast<int>(set.gapKinds.size())) << name << " lost a gap while it was built";
  }
  for (const std::string& gap : set.gapKinds) {
    EXPECT_GT(stretches[gap].first, 0) << gap << " never came on a straight stretch";
    EXPECT_GT(stretches[gap].second, 0) << gap << " never came on a curve";
  }
}

// The standard the shipped levels are held to, on levels it has never seen: most are won at the first
// try, and each within three (as a player who restarts would, with other luck: another aim seed).
TEST(AutoplayNewLevels, CompletesEveryGeneratedLevel) {
  NewLevels set;
  ASSERT_NO_FATAL_FAILURE(WriteNewLevels(set));
  size_t firstTries = 0;
  for (const auto& [name, definition] : set.levels) {
    std::string lost;
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      AutoplayRun run(set.content.string(), HumanLimits::Full(), seed);
      ASSERT_TRUE(run.Load(name)) << name;
      ASSERT_TRUE(run.RunUntil(90.0f, [&] { return run.Finished(); })) << name;
      if (run.Completed()) {
        firstTries += seed == 1;
        lost.clear();
        break;
      }
      lost += "\n  seed " + std::to_string(seed) + ": " +
              (run.Events("runner_died").empty() ? std::string("?") : run.Events("runner_died")[0].dump()) +
              " while at " +
              (run.Events("autoplay_task").empty() ? std::string("-") : run.Events("autoplay_task").back().dump());
    }
    EXPECT_TRUE(lost.empty()) << name << " (" << definition["trackPrefab"] << ") was lost three times:" << lost;
  }
  EXPECT_GE(firstTries * 5, set.levels.size() * 4) << "won at the first try: " << firstTries << " of " << set.levels.size();
}
