// The autoplay keeps to its human limits on whole runs of shipped levels: no frame moves its finger
// further than the finger speed allows (in the air between touches as on the glass), nothing is answered
// sooner than the reaction time after it came on screen, and the start prompt is not tapped sooner
// than that after it appeared. A run is the same frame for frame with the same seed.
#include <cmath>
#include <string>
#include <tuple>

#include "tests/autoplay/AutoplayFixture.h"
#include "tests/support/CaseNames.h"

using autoplaytest::AutoplayRun;
using autoplaytest::kDt;
using autoplaytest::kWidth;
using cw::autoplay::HumanLimits;

namespace {

struct LimitCase {
  const char* skill;
  const char* level;
  uint64_t seed;
  friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.skill << " " << c.level << " seed" << c.seed; }
};

class AutoplayLimits : public ::testing::TestWithParam<LimitCase> {};

float Distance(cw::Vec2 a, cw::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TEST_P(AutoplayLimits, FingerSpeedAndReactionTimeAreKeptThroughAWholeRun) {
  const LimitCase c = GetParam();
  const HumanLimits limits = *HumanLimits::Named(c.skill);
  AutoplayRun run(CW_SOURCE_DIR "/content", limits, c.seed);
  ASSERT_TRUE(run.Load(c.level));
  ASSERT_TRUE(run.RunUntil(75.0f, [&] { return run.Finished(); })) << "the level neither ended nor failed";
  run.RunUntil(2.0f, [] { return false; });  // and on into the result screen

  ASSERT_GT(run.touches.size(), 50u) << "the autoplay hardly touched the screen";
  // Finger travel between any two frames it was seen in, on the glass or lifted in between.
  for (size_t i = 1; i < run.touches.size(); ++i) {
    const auto& a = run.touches[i - 1];
    const auto& b = run.touches[i];
    const float allowed = limits.MaxTravel(static_cast<float>(b.time - a.time), kWidth) + 1e-3f;
    EXPECT_LE(Distance(a.position, b.position), allowed) << "frames " << a.frame << " to " << b.frame;
  }
  // Every item it answered had been on screen for the reaction time.
  int answered = 0;
  for (const auto& r : run.autoplay->Reactions()) {
    const auto seen = run.firstOnScreen.find(r.thing);
    if (seen == run.firstOnScreen.end()) continue;  // a screen element, checked below
    ++answered;
    EXPECT_GE(r.acted - seen->second, limits.reactionSeconds - 1e-6) << "item " << r.thing;
  }
  EXPECT_GE(answered, 2);
  // The start prompt shows when the level is ready; the first touch comes a reaction time later.
  const auto ready = run.Events("level_ready");
  ASSERT_FALSE(ready.empty());
  ASSERT_EQ(run.touches.front().phase, cw::TouchPhase::Began);
  EXPECT_GE(run.touches.front().time - ready.front()["t"].get<double>(), limits.reactionSeconds - kDt);
}

INSTANTIATE_TEST_SUITE_P(Skills, AutoplayLimits,
                         ::testing::Values(LimitCase{"full", "Level01", 1}, LimitCase{"casual", "Level01", 2},
                                           LimitCase{"full", "Level03", 3}),
                         cw::test::CaseName());

TEST(AutoplayLimitsTable, CasualIsNeverFasterThanFull) {
  const HumanLimits& full = HumanLimits::Full();
  const HumanLimits& casual = HumanLimits::Casual();
  EXPECT_GE(full.reactionSeconds, 0.25f);
  EXPECT_LE(full.fingerWidthsPerSecond, 3.0f);
  EXPECT_GE(casual.reactionSeconds, full.reactionSeconds);
  EXPECT_LE(casual.fingerWidthsPerSecond, full.fingerWidthsPerSecond);
  EXPECT_GE(casual.aimNoise, full.aimNoise);
  EXPECT_FALSE(HumanLimits::Named("expert").has_value());
}

TEST(AutoplayDeterminism, TheSameSeedPlaysTheSameTouches) {
  std::vector<std::tuple<int64_t, int, float, float>> first;
  for (int pass = 0; pass < 2; ++pass) {
    AutoplayRun run(CW_SOURCE_DIR "/content", HumanLimits::Casual(), 5);
    ASSERT_TRUE(run.Load("Level02"));
    run.RunUntil(20.0f, [] { return false; });
    std::vector<std::tuple<int64_t, int, float, float>> seen;
    for (const auto& t : run.touches) seen.emplace_back(t.frame, static_cast<int>(t.phase), t.position.x, t.position.y);
    ASSERT_GT(seen.size(), 100u);
    if (pass == 0) first = seen;
    else EXPECT_EQ(seen, first);
  }
}
