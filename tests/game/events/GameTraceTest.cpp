// The trace hears the game's events and writes each under its own name with its fields, the way the
// replay and the playtest tools read them back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Trace.h"
#include "events/GameEvents.h"
#include "tests/game/TraceEvents.h"
#include "tests/support/ScratchDir.h"

using nlohmann::json;

namespace {

// One event to publish and the line it must leave behind. Cases may share a name; their order in
// the table is then the order in which their lines are matched.
struct Case {
  const char* event;  // the trace line's name
  std::function<void()> publish;
  // A subset is enough: a line may carry more than is listed, as the PlankLocked case publishes a
  // tag but does not check it.
  json fields;        // fields the line must carry
};

// Publishes the whole table into one trace, then reads it back by name and pairs the n-th case of
// a name with the n-th line of that name.
TEST(GameTrace, EveryEventIsWrittenUnderItsNameWithItsFields) {
  const Case cases[] = {
      {"score", [] { cw::EventChannel<ScoreEarned>::Publish({5, 12}); }, {{"amount", 5}, {"total", 12}}},
      {"level_build_started", [] { cw::EventChannel<LevelBuildStarted>::Publish({std::string("Level03"), 3}); },
       {{"name", "Level03"}, {"level", 3}}},
      {"level_build_started", [] { cw::EventChannel<LevelBuildStarted>::Publish({std::nullopt, 4}); },
       {{"name", nullptr}, {"level", 4}}},
      {"level_ready", [] { cw::EventChannel<LevelReady>::Publish({"Level03", 3, 14}); },
       {{"name", "Level03"}, {"level", 3}, {"items", 14}}},
      {"level_missing", [] { cw::EventChannel<LevelMissing>::Publish({"Nope", "Levels/Nope", 2}); },
       {{"name", "Nope"}, {"path", "Levels/Nope"}, {"level", 2}}},
      {"screen", [] { cw::EventChannel<ScreenShown>::Publish({"InGameCanvas"}); }, {{"name", "InGameCanvas"}}},
      {"runner_died", [] { cw::EventChannel<RunnerDied>::Publish({"fall"}); }, {{"cause", "fall"}}},
      {"checkpoint", [] { cw::EventChannel<CheckpointReached>::Publish({"Checkpoint", "start"}); },
       {{"object", "Checkpoint"}, {"phase", "start"}}},
      {"score_source", [] { cw::EventChannel<PieceKnocked>::Publish({"Cube_0_0_0", "Obstacle", 1, {}}); },
       {{"amount", 1}, {"object", "Cube_0_0_0"}, {"tag", "Obstacle"}}},
      {"score_source", [] { cw::EventChannel<PlankLocked>::Publish({"PlanksVertical1", "Untagged", 5, {}}); },
       {{"amount", 5}, {"object", "PlanksVertical1"}}},
      {"score_source", [] { cw::EventChannel<BridgeLaid>::Publish({"GapSlideLever", 5, {}, "Untagged"}); },
       {{"amount", 5}, {"object", "GapSlideLever"}, {"tag", "Untagged"}}},
      {"gap_cut", [] { cw::EventChannel<GapCut>::Publish({"GapPlank", {1.0f, 2.0f, 3.0f}}); },
       {{"item", "GapPlank"}, {"at", {1.0, 2.0, 3.0}}}},
      {"gap_removed", [] { cw::EventChannel<GapRemoved>::Publish({"GapPlank", 1}); },
       {{"item", "GapPlank"}, {"groundFound", 1}}},
      {"wall_broken", [] { cw::EventChannel<WallBroken>::Publish({"Brick", 2.5f, 5.0f, 3.0f}); },
       {{"object", "Brick"}, {"force", 2.5}, {"radius", 5.0}, {"multiplier", 3.0}}},
      {"hit_checkers", [] { cw::EventChannel<FinishLineCrossed>::Publish({23.0f}); }, {{"speed", 23.0}}},
      {"countup", [] { cw::EventChannel<CountUpFinished>::Publish({40, 1, 40}); },
       {{"target", 40}, {"first", 1}, {"last", 40}}},
      {"countup", [] { cw::EventChannel<CountUpFinished>::Publish({0, std::nullopt, std::nullopt}); },
       {{"target", 0}, {"first", nullptr}, {"last", nullptr}}},
  };
  cw::test::ScratchDir dir;
  const std::string file = (dir.path / "trace.jsonl").string();
  // Opened once for the whole table, so the lines of every case gather in one file and their order
  // can be checked too.
  ASSERT_TRUE(cw::Trace::Open(file));
  for (const Case& c : cases) c.publish();
  // Events the trace does not write: they are for listeners such as the sound.
  cw::EventChannel<CountUpTick>::Publish({3});
  cw::EventChannel<ButtonPressed>::Publish({"ButtonL", false});
  // Closing comes before the first read, so that the lines are in the file by then.
  cw::Trace::Close();

  std::map<std::string, size_t> seen;
  for (const Case& c : cases) {
    const auto lines = gametest::TraceEvents(file, c.event);
    const size_t i = seen[c.event]++;
    // Fewer lines than cases must end the test here, before lines[i] is read past its end.
    ASSERT_LT(i, lines.size()) << c.event;
    for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
      // A field the line lacks reads as null, which fails against a non-null expectation. Numbers
      // are compared exactly, which works because values such as 2.5 and 23.0 have exact float
      // forms.
      EXPECT_EQ(lines[i].value(it.key(), json()), it.value()) << c.event << "." << it.key();
    }
  }
  // Sums over the distinct names, not over the cases, since a name shared by three cases would
  // otherwise have its lines counted three times.
  size_t total = 0;
  for (const auto& [name, n] : seen) total += gametest::TraceEvents(file, name).size();
  EXPECT_EQ(total, std::size(cases));  // one line per event, nothing for the untraced ones
}

}  // namespace
