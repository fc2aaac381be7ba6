// Each event the game announces plays its effect, traced as `sound`; a broken wall plays higher the
// higher its multiplier.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Trace.h"
#include "events/GameEvents.h"
#include "events/GameSounds.h"
#include "tests/game/TraceEvents.h"
#include "tests/support/ScratchDir.h"

namespace {

// The trace is closed before it is read back, and one path serves every case, so the count of one
// relies on each open starting the file afresh.
TEST(GameSounds, EveryAnnouncedEventPlaysItsEffect) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"piece_knocked", [] { cw::EventChannel<PieceKnocked>::Publish({"Cube_0_0_0", "Obstacle", 1, {}}); }},
      {"vase_smashed", [] { cw::EventChannel<VaseSmashed>::Publish({"Vase", {}}); }},
      {"plank_locked", [] { cw::EventChannel<PlankLocked>::Publish({"PlanksVertical1", "Untagged", 5, {}}); }},
      {"bridge_laid", [] { cw::EventChannel<BridgeLaid>::Publish({"GapButtons", 5, {}}); }},
      {"button_press", [] { cw::EventChannel<ButtonPressed>::Publish({"ButtonL", false}); }},
      {"checkpoint", [] { cw::EventChannel<CheckpointReached>::Publish({"Checkpoint", "start"}); }},
      {"runner_died", [] { cw::EventChannel<RunnerDied>::Publish({"obstacle"}); }},
      {"countup_tick", [] { cw::EventChannel<CountUpTick>::Publish({3}); }},
      {"wall_broken", [] { cw::EventChannel<WallBroken>::Publish({"Brick", 2.5f, 5.0f, 1.0f}); }},
  };
  cw::test::ScratchDir dir;
  const std::string file = (dir.path / "trace.jsonl").string();
  for (const auto& [effect, publish] : cases) {
    ASSERT_TRUE(cw::Trace::Open(file));
    publish();
    cw::Trace::Close();
    const auto sounds = gametest::TraceEvents(file, "sound");
    // Stops the test before the next line could index an empty list.
    ASSERT_EQ(sounds.size(), 1u) << effect;
    EXPECT_EQ(sounds[0]["name"], effect);
  }
  // The runner passing a checkpoint the hand already touched plays nothing more.
  ASSERT_TRUE(cw::Trace::Open(file));
  // Differs from the checkpoint case in the table only in its phase, "finish" instead of "start",
  // so the phase decides whether there is a sound.
  cw::EventChannel<CheckpointReached>::Publish({"Checkpoint", "finish"});
  cw::Trace::Close();
  EXPECT_TRUE(gametest::TraceEvents(file, "sound").empty());
}

TEST(GameSounds, WallsPlayHigherAsTheMultiplierGrows) {
  EXPECT_FLOAT_EQ(GameSounds::WallPitch(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(GameSounds::WallPitch(10.0f), 2.0f);
  float last = 0.0f;
  // Half steps are exact in binary, so the loop ends on 10 itself after 19 values. The strict
  // comparison rejects a flat stretch as well as a drop, and the first value, 1, beats the
  // starting 0.
  for (float m = 1.0f; m <= 10.0f; m += 0.5f) {
    EXPECT_GT(GameSounds::WallPitch(m), last) << m;
    last = GameSounds::WallPitch(m);
  }
  // Multipliers outside 1 to 10 are held at the ends: 0 gives the pitch of 1, and 40 gives the
  // pitch of 10.
  EXPECT_FLOAT_EQ(GameSounds::WallPitch(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(GameSounds::WallPitch(40.0f), 2.0f);
}

}  // namespace
