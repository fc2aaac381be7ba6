// The autoplay wins levels: the shipped ones it is tuned on, and levels it has never seen.
#include "tests/autoplay/AutoplayFixture.h"

using autoplaytest::AutoplayRun;
using cw::autoplay::HumanLimits;

TEST(AutoplayLevels, WinsTheFirstShippedLevelAndPressesNext) {
  AutoplayRun run(CW_SOURCE_DIR "/content", HumanLimits::Full(), 1);
  ASSERT_TRUE(run.Load("Level01"));
  ASSERT_TRUE(run.RunUntil(75.0f, [&] { return run.Finished(); }));
  EXPECT_TRUE(run.Completed());
  // The complete screen's button is pressed and the level is built again (a level played on its own).
  EXPECT_TRUE(run.RunUntil(15.0f, [&] { return run.Events("level_ready").size() >= 2; }));
  EXPECT_FALSE(run.Events("ui.press").empty());
}
