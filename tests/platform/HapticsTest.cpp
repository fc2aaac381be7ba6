/*
 * Checks which haptic requests reach the device and what they leave in the trace. The fixture
 * installs a backend that records its calls and opens a trace file in a scratch directory, so a
 * test can compare the two views of the same requests. The enabled flag, backend, trace and clock
 * are shared by the whole process, so they are put back after use.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Haptics.h"
#include "tests/support/ScratchDir.h"

namespace cw {
namespace {

// Stands in for the device: it records each call and answers with a fixed result, which ends up as
// the played flag in the trace.
struct Recorder : Haptics::Backend {
  struct Call {
    float strength;
    int ms;
  };
  // Not owned. It points at the fixture's vector, which must outlive the backend.
  std::vector<Call>* calls;
  bool device;
  Recorder(std::vector<Call>* c, bool hasDevice) : calls(c), device(hasDevice) {}
  bool Rumble(float strength, int ms) override {
    calls->push_back({strength, ms});
    return device;
  }
};

class HapticsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Trace::Open((dir.path / "trace.jsonl").string()));
    Haptics::UseBackend(std::make_unique<Recorder>(&calls, true));
    Haptics::SetEnabled(true);
  }
  // Shutdown drops the recorder before the fixture's vector is destroyed, and the flag is set
  // again because a test may have left it off.
  void TearDown() override {
    Trace::Close();
    Haptics::Shutdown();
    Haptics::SetEnabled(true);
  }
  // Closes the trace so the file is complete before it is parsed. Later requests are no longer in
  // it, so a test that goes on afterwards can check only the recorded calls.
  std::vector<nlohmann::json> TraceLines() {
    Trace::Close();
    std::vector<nlohmann::json> out;
    std::ifstream in(dir.path / "trace.jsonl");
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  test::ScratchDir dir;
  std::vector<Recorder::Call> calls;
};

TEST_F(HapticsTest, EveryPresetPlaysAndIsTraced) {
  const std::pair<HapticPreset, const char*> presets[] = {
      {HapticPreset::Selection, "selection"},       {HapticPreset::Success, "success"},
      {HapticPreset::LightImpact, "light_impact"},  {HapticPreset::MediumImpact, "medium_impact"},
      {HapticPreset::HeavyImpact, "heavy_impact"},
  };
  for (auto [preset, name] : presets) Haptics::Play(preset);
  Haptics::Vibrate();
  // Five presets and one vibrate. They are all different, so merging within a frame drops none of
  // them.
  ASSERT_EQ(calls.size(), 6u);
  for (const auto& c : calls) {
    EXPECT_GT(c.strength, 0.0f);
    EXPECT_LE(c.strength, 1.0f);
    EXPECT_GT(c.ms, 0);
  }
  // Heavier impacts are stronger.
  EXPECT_LT(calls[2].strength, calls[3].strength);
  EXPECT_LT(calls[3].strength, calls[4].strength);
  auto lines = TraceLines();
  ASSERT_EQ(lines.size(), 6u);
  // Stops at 5 because the last line is the vibrate, which has no entry in the table.
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i]["event"], "haptic");
    EXPECT_EQ(lines[i]["preset"], presets[i].second);
    EXPECT_EQ(lines[i]["played"], true);
  }
  EXPECT_EQ(lines[5]["preset"], "vibrate");
}

// Merging is per kind of request and per frame: 17 light, 2 medium and 2 vibrate requests in frame
// 100 give 3 calls, and one more light request in frame 101 makes 4.
TEST_F(HapticsTest, RequestsOfOnePresetInOneFrameAreMerged) {
  ClockState& clock = Time::State();
  // The clock is global, so the old frame number is put back before the test ends.
  const int64_t saved = clock.frameCount;
  clock.frameCount = 100;
  for (int i = 0; i < 17; ++i) Haptics::Play(HapticPreset::LightImpact);  // a wall breaking apart
  Haptics::Play(HapticPreset::MediumImpact);
  Haptics::Play(HapticPreset::MediumImpact);
  Haptics::Vibrate();
  Haptics::Vibrate();
  EXPECT_EQ(calls.size(), 3u);  // one light, one medium, one vibrate
  clock.frameCount = 101;
  Haptics::Play(HapticPreset::LightImpact);  // the next frame plays again
  EXPECT_EQ(calls.size(), 4u);
  clock.frameCount = saved;
  auto lines = TraceLines();
  // A merged request leaves no trace line either: 22 requests, 4 lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["preset"], "light_impact");
  EXPECT_EQ(lines[1]["preset"], "medium_impact");
  EXPECT_EQ(lines[2]["preset"], "vibrate");
  EXPECT_EQ(lines[3]["preset"], "light_impact");
}

// A disabled request is still traced, with played false, but never reaches the backend.
TEST_F(HapticsTest, DisabledPlaysNothing) {
  Haptics::SetEnabled(false);
  EXPECT_FALSE(Haptics::IsEnabled());
  Haptics::Play(HapticPreset::HeavyImpact);
  Haptics::Play(HapticPreset::Selection);
  Haptics::Vibrate();
  EXPECT_TRUE(calls.empty());
  auto lines = TraceLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& l : lines) EXPECT_EQ(l["played"], false);
  Haptics::SetEnabled(true);
  Haptics::Play(HapticPreset::Success);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(HapticsTest, NoDeviceTracesNotPlayed) {
  // Replaces the fixture's recorder with one that reports no device but writes to the same vector.
  Haptics::UseBackend(std::make_unique<Recorder>(&calls, false));
  Haptics::Play(HapticPreset::MediumImpact);
  auto lines = TraceLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["preset"], "medium_impact");
  EXPECT_EQ(lines[0]["played"], false);
}

TEST_F(HapticsTest, SdlBackendWithoutADeviceDoesNotCrash) {
  Haptics::Shutdown();  // back to SDL's rumble; this machine has no haptic device
  Haptics::Play(HapticPreset::LightImpact);
  auto lines = TraceLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["preset"], "light_impact");
  // Only the type is checked, since the value depends on the hardware the test runs on.
  EXPECT_TRUE(lines[0]["played"].is_boolean());
}

}  // namespace
}  // namespace cw
