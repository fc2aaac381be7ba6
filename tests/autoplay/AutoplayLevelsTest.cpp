// The autoplay plays on from level to level: whatever the result, it presses the result screen's
// button and the next attempt starts from the start prompt.
#include "tests/autoplay/AutoplayFixture.h"

using autoplaytest::AutoplayRun;
using cw::autoplay::HumanLimits;

TEST(AutoplayScreens, PressesTheResultScreensButtonAndStartsAgain) {
  AutoplayRun run(CW_SOURCE_DIR "/content", HumanLimits::Full(), 1);
  ASSERT_TRUE(run.Load("Level01"));
  ASSERT_TRUE(run.RunUntil(75.0f, [&] { return run.Finished(); }));
  // Next on the complete screen or Restart on the fail screen; the level is built again and started.
  EXPECT_TRUE(run.RunUntil(20.0f, [&] { return run.Events("game_started").size() >= 2; }));
  const auto presses = run.Events("ui.press");
  ASSERT_FALSE(presses.empty());
  const std::string method = presses.back().value("method", "");
  EXPECT_TRUE(method == "NextButton" || method == "RestartButton") << method;
  EXPECT_EQ(run.Events("level_ready").size(), 2u);
}
