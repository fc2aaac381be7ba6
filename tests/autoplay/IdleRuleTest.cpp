// The idle rule: a player who taps the start prompt once and never steers loses every shipped level,
// the tutorial included, before the finish line. The resting hand waits beside the runner, clear of his
// lane, so the first wall across the lane reaches him (or the first gap drops him). The one tap goes
// through the same touch queue the window feeds, down and up on the start prompt.
#include <optional>
#include <sstream>

#include "end/EndPlatform.h"
#include "engine/path/PathHolder.h"
#include "level/LevelCreator.h"
#include "tests/autoplay/AutoplayFixture.h"
#include "tests/game/ShippedLevels.h"
#include "tests/support/CaseNames.h"
#include "ui/UIStartControl.h"

using autoplaytest::AutoplayRun;

namespace {

// Where the start prompt can be touched now: fully shown, taking touches and on top under the finger.
std::optional<cw::Vec2> StartPrompt(cw::UiSystem& ui) {
  for (const cw::UiSystem::Element& e : ui.Layout(autoplaytest::kWidth, autoplaytest::kHeight)) {
    if (!e.object || !e.interactable || e.alpha < 0.99f || !e.object->GetComponent<UIStartControl>()) continue;
    const cw::Vec2 centre = e.toPixels.Apply((e.rect.min + e.rect.max) * 0.5f);
    if (ui.HitTest(centre) == e.object) return centre;
  }
  return std::nullopt;
}

struct IdleCase {
  std::string level;
  uint64_t seed;
  friend void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.level << " seed" << c.seed; }
};

std::vector<IdleCase> Cases() {
  std::vector<IdleCase> out;
  for (const std::string& level : gametest::AllShippedLevelNames()) {
    for (uint64_t seed : {1, 2, 3, 4, 5}) out.push_back({level, seed});
  }
  return out;
}

class IdleRule : public testing::TestWithParam<IdleCase> {};

}  // namespace

TEST_P(IdleRule, OneStartTapAndNoSteeringLosesBeforeTheFinish) {
  const IdleCase& c = GetParam();
  AutoplayRun run(CW_SOURCE_DIR "/content", c.seed);
  ASSERT_TRUE(run.Load(c.level)) << c.level;
  cw::UiSystem& ui = *run.world->GetSystem<cw::UiSystem>();

  // The level built and the prompt shown: one finger down and up on it.
  std::optional<cw::Vec2> prompt;
  ASSERT_TRUE(run.RunUntil(30.0f, [&] {
    const bool built = run.game && run.game->levelCreator && !run.game->levelCreator->IsBuilding() &&
                       !run.Events("level_ready").empty();
    return built && (prompt = StartPrompt(ui)).has_value();
  })) << c.level << ": the start prompt never came up";
  cw::Input::QueueDown(1, *prompt);
  run.Frame();
  cw::Input::QueueUp(1, *prompt);
  run.Frame();
  ASSERT_TRUE(run.game->gameStarted) << c.level << ": one tap on the start prompt did not start the level";
  PlayerScript* runner = run.game->playerScript.Get();
  ASSERT_NE(runner, nullptr);

  // Never steered, he must fall or be hit well before the end (a won level takes 40 s and more).
  const double started = cw::Time::unscaledTime();
  int frames = 0;
  run.RunUntil(90.0f, [&] { return runner->isDead || (++frames % 60 == 0 && run.Finished()); });
  ASSERT_FALSE(run.Completed()) << c.level << " seed " << c.seed << ": completed with one tap and no steering";
  const auto deaths = run.Events("runner_died");
  ASSERT_TRUE(runner->isDead && !deaths.empty())
      << c.level << " seed " << c.seed << ": the runner was still alive after " << cw::Time::unscaledTime() - started
      << " s untouched";
  cw::PathHolder* path = runner->myPath.Get();
  ASSERT_NE(path, nullptr);
  const float finish = run.game->endPlatform ? path->ClosestDistance(run.game->endPlatform->Owner()->transform.Position())
                                             : path->Length();
  EXPECT_LT(runner->distanceTravelled, finish)
      << c.level << " seed " << c.seed << ": died past the finish line (" << deaths.front().dump() << ")";
  // No touch but the tap: the fixture saw only its down and up.
  for (const autoplaytest::SeenTouch& t : run.touches) {
    EXPECT_TRUE(t.phase == cw::TouchPhase::Began || t.phase == cw::TouchPhase::Ended) << c.level;
  }
  EXPECT_LE(run.touches.size(), 2u) << c.level;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, IdleRule, testing::ValuesIn(Cases()), cw::test::CaseName());
