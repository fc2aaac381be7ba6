// Levels of gaps alone, written from a seed on a shipped track: each gap kind twice, in an order the seed
// shuffles, so they meet the runner on straights and on bends. With nothing else in the way the
// full-skill autoplay must bridge every one of them (a plank pushed into place, the lever thrown, both
// buttons struck): a gap it does not bridge drops the runner, and each one bridged pays its points.
#include <map>
#include <random>
#include <string>

#include "tests/autoplay/AutoplayFixture.h"
#include "tests/autoplay/GeneratedLevels.h"
#include "tests/support/CaseNames.h"

using autoplaytest::AutoplayRun;
using cw::autoplay::HumanLimits;

namespace {

nlohmann::json GapsOnlyLevel(const std::vector<std::string>& gaps, const std::string& track, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> order = gaps;
  order.insert(order.end(), gaps.begin(), gaps.end());
  std::shuffle(order.begin(), order.end(), random);
  nlohmann::json items = nlohmann::json::array();
  int n = 0;
  for (const std::string& gap : order) {
    items.push_back({{"order", n++}, {"prefabType", gap}, {"posType", "Center"}, {"distanceOffset", 5}});
  }
  return {{"kind", "level"},          {"trackPrefab", track},   {"endPlatform", "End/EndPlatform"},
          {"xLimit", 2.5},            {"spacingMin", 30},       {"spacingMax", 40},
          {"startSpacingBuffer", 35}, {"coinAmount", 0},        {"trackItems", items}};
}

// A track and the seed its generated level is built with.
struct GapTrack {
  const char* track;
  uint32_t seed;
  friend void PrintTo(const GapTrack& c, std::ostream* os) { *os << c.track << " seed" << c.seed; }
};

class AutoplayGaps : public testing::TestWithParam<GapTrack> {};

}  // namespace

TEST_P(AutoplayGaps, FullSkillBridgesEveryGapKind) {
  const auto [track, seed] = GetParam();
  const std::filesystem::path shipped = CW_SOURCE_DIR "/content";
  std::vector<std::string> gaps;
  for (const auto& k : autoplaytest::ShippedKinds(shipped)) {
    if (k.gap) gaps.push_back(k.name);
  }
  ASSERT_FALSE(gaps.empty());
  const std::string name = "GapsOnly" + std::to_string(seed);
  const nlohmann::json definition = GapsOnlyLevel(gaps, std::string("Tracks/") + track, seed);
  cw::test::ScratchDir scratch;
  const std::filesystem::path content = scratch.path / "content";
  autoplaytest::WriteContentWith(shipped, content, {{name, definition}});

  AutoplayRun run(content.string(), HumanLimits::Full(), 1);
  ASSERT_TRUE(run.Load(name)) << name;
  ASSERT_TRUE(run.RunUntil(90.0f, [&] { return run.Finished(); })) << name;
  EXPECT_TRUE(run.Events("runner_died").empty()) << track << ": " << run.Events("runner_died")[0].dump() << " while at "
                                                 << (run.Events("autoplay_task").empty()
                                                         ? std::string("-")
                                                         : run.Events("autoplay_task").back().dump());
  EXPECT_TRUE(run.Completed()) << track;
  // Every bridge was laid by the hand, not crossed some other way: each plank, each lever and each of
  // the buttons paid its 5 points once.
  std::map<std::string, int> paid;
  for (const auto& e : run.Events("score_source")) {
    if (e.value("amount", 0) == 5) ++paid[e.value("object", "")];
  }
  EXPECT_EQ(paid["GapPlank"], 2) << track;
  EXPECT_EQ(paid["GapSlideLever"], 2) << track;
  EXPECT_EQ(paid["GapButtons"], 4) << track;
}

INSTANTIATE_TEST_SUITE_P(Tracks, AutoplayGaps,
                         testing::Values(GapTrack{"Horseshoe", 200}, GapTrack{"LongBends", 201},
                                         GapTrack{"RollingHills", 202}, GapTrack{"SCurves", 203}),
                         cw::test::CaseName());

// A gap plank that comes soon after a wall, its plank far out to one side: it is pushed into place while
// it is still ahead of the runner, and what is left of the wall he has passed does not keep the hand
// from it.
TEST(AutoplayGapPlank, IsPushedInPlaceBeforeTheRunnerGetsThere) {
  const std::pair<const char*, uint64_t> runs[] = {{"Level02", 2}, {"Level11", 3}};
  for (const auto& [level, seed] : runs) {
    AutoplayRun run(CW_SOURCE_DIR "/content", HumanLimits::Full(), seed);
    ASSERT_TRUE(run.Load(level));
    auto paid = [&] {
      for (const auto& e : run.Events("score_source")) {
        if (e.value("object", "") == "GapPlank" && e.value("amount", 0) == 5) return true;
      }
      return false;
    };
    ASSERT_TRUE(run.RunUntil(30.0f, [&] { return paid() || !run.Events("runner_died").empty(); })) << level;
    EXPECT_TRUE(paid()) << level << " seed " << seed;
    EXPECT_TRUE(run.Events("runner_died").empty()) << level << " seed " << seed << ": "
                                                   << run.Events("runner_died")[0].dump();
  }
}
