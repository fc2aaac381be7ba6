/*
 * Drives the game controller through start-up, scoring, failing, completing and moving on, and
 * reads the results from its fields, the screens, the save store, the trace and the analytics. The
 * content root is empty, so a build request ends as a missing level, and the trace of those shows
 * which name was chosen. Start-up runs on the first frame after the controller is made, so saved
 * values and screens must be in place before that frame. Delays are checked by running the world
 * to just before and just after the moment.
 */
#include <limits>

#include <gtest/gtest.h>

#include "engine/scene/Template.h"
#include "tests/game/game/FlowFixture.h"

using namespace flowtest;

// Position 0 stands for the tutorial and positions from 1 count through the names, so a position
// is one more than the index into the list.
TEST(GameManagerLevels, LevelNumberMapsToPositionWithWrap) {
  struct Case {
    int32_t level, names, position;
  };
  // From level 1 up the position is (level - 1) % names + 1. Level 20 of 20 gives 19 + 1 = 20,
  // level 21 gives 0 + 1 = 1, and level 7 of 3 gives 6 % 3 + 1 = 1.
  const Case cases[] = {
      {0, 20, 0},  {1, 20, 1},  {20, 20, 20}, {21, 20, 1}, {40, 20, 20}, {41, 20, 1},
      {5, 1, 1},   {6, 3, 3},   {7, 3, 1},    {0, 1, 0},
      // Invalid data never divides by zero or indexes outside the list.
      {4, 0, 0},   {-3, 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameManager::LevelPosition(c.level, c.names), c.position) << "level " << c.level << ", " << c.names << " names";
  }
}

TEST(GameManagerLevels, LevelTextIsZeroPaddedToFiveDigits) {
  EXPECT_EQ(GameManager::LevelText(7), "00007");
  EXPECT_EQ(GameManager::LevelText(0), "00000");
  EXPECT_EQ(GameManager::LevelText(42), "00042");
  // Five digits are a minimum width: a longer number keeps all its digits.
  EXPECT_EQ(GameManager::LevelText(123456), "123456");
}

// Nothing is saved yet, so the values checked after the first frame are the defaults.
TEST_F(FlowTest, FirstRunStartsLevelOneWithDefaultsAndBuildsTheFirstName) {
  Screens screens = MakeScreens();
  // The rig rides under a previous runner; building a level must take it out first.
  CameraManager* rig = MakeRig({0.0f, 13.0f, -15.0f}, {33.0f, 0.0f, 0.0f});
  cw::SceneObject* oldRunner = cw::SceneObject::Create("OldRunner");
  oldRunner->transform.SetPosition({4.0f, 0.0f, 30.0f});
  rig->transform().SetParent(oldRunner, true);
  // Taken while the rig is still under the old runner, to show later that leaving the parent does
  // not move it in the world.
  const cw::Vec3 rigWorld = rig->transform().Position();

  GameManager* game = MakeGame({}, rig);
  // Must be set before the frame below, because start-up makes the warm-up copy from it.
  game->plusOnePrefab = cw::Template::FromNode({{"name", "PlusOneWarmUp"}});
  world->Frame(kDt);

  EXPECT_EQ(GameManager::instance, game);
  EXPECT_EQ(game->currentLevel, 1);
  EXPECT_EQ(game->currentLevelActual, 1);
  EXPECT_EQ(game->totalCoins, 0);
  EXPECT_FALSE(game->vibrateOff);
  EXPECT_TRUE(Store().HasKey("VibrateOff"));
  // Read with the opposite default, so a value that was never written would come back true and
  // fail.
  EXPECT_FALSE(Store().GetBool("VibrateOff", true));
  EXPECT_TRUE(cw::Haptics::IsEnabled());
  EXPECT_EQ(RequestedLevels(), std::vector<std::string>{"Alpha"});

  EXPECT_EQ(rig->Owner()->Parent(), nullptr);
  EXPECT_NEAR(glm::distance(rig->transform().Position(), rigWorld), 0.0f, 1e-4f);

  // The warm-up text is a root object far below the scene.
  cw::SceneObject* warmUp = nullptr;
  // Searching the root objects alone also proves that the copy has no parent.
  for (cw::SceneObject* o : world->GetScene().RootObjects()) {
    if (o->name == "PlusOneWarmUp") warmUp = o;
  }
  ASSERT_NE(warmUp, nullptr);
  EXPECT_FLOAT_EQ(warmUp->transform.Position().y, -1000.0f);

  // No definition: the main menu shows the loading screen with a message naming the level.
  EXPECT_TRUE(screens.groups[1]->Owner()->ActiveSelf());
  EXPECT_TRUE(screens.menu->loadingScreen->ActiveSelf());
  // The label sits on a child of the message panel, so the panel's own flag is the one to check.
  EXPECT_TRUE(screens.loadingMessage->Owner()->Parent()->ActiveSelf());
  EXPECT_NE(screens.loadingMessage->Text().find("Alpha"), std::string::npos);
}

TEST_F(FlowTest, SavedProgressIsReadAndTheLevelWrapsOverTheNames) {
  struct Case {
    int32_t saved;
    const char* built;
  };
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("N" + std::to_string(i));
  const Case cases[] = {{20, "N20"}, {21, "N1"}, {40, "N20"}, {41, "N1"}, {3, "N3"}};
  for (const Case& c : cases) {
    // A new world for each case, since a controller left from the last one would make the new one
    // remove itself. The store and the trace carry on.
    Restart();
    Store().SetInt("Level", c.saved);
    Store().SetInt("Coins", 250);
    Store().SetBool("VibrateOff", true);
    MakeScreens();
    GameSetup setup;
    setup.levelNames = names;
    GameManager* game = MakeGame(setup);
    world->Frame(kDt);
    EXPECT_EQ(game->currentLevel, c.saved);
    EXPECT_EQ(game->totalCoins, 250);
    EXPECT_TRUE(game->vibrateOff);
    EXPECT_FALSE(cw::Haptics::IsEnabled());
    ASSERT_FALSE(RequestedLevels().empty());
    // The trace keeps the requests of earlier cases, so only the last one belongs to this case.
    EXPECT_EQ(RequestedLevels().back(), c.built) << "saved level " << c.saved;
  }
}

TEST_F(FlowTest, TheLevelCounterStopsAtTheTopOfItsRange) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  // One below the top: the first increment reaches it, and the next two must neither pass it nor
  // wrap to a negative number.
  Store().SetInt("Level", kTop - 1);
  MakeScreens();
  GameSetup setup;
  setup.levelNames = {"A", "B", "C"};
  GameManager* game = MakeGame(setup);
  world->Frame(kDt);
  for (int i = 0; i < 3; ++i) {
    game->IncrementLevel();
    EXPECT_EQ(game->currentLevel, kTop);
    EXPECT_EQ(Store().GetInt("Level", 0), kTop);
    // The position must stay usable at the top as well. 2147483646 divides by 3, so the mapping
    // gives position 1.
    EXPECT_GE(game->currentLevelActual, 0);
    EXPECT_LT(game->currentLevelActual, 3);
  }
}

TEST_F(FlowTest, TutorialOverrideRestartsTheTutorialAndCompletingItMovesToTheFirstName) {
  // The override must win over this saved level, and completing the tutorial must then replace it
  // with 1.
  Store().SetInt("Level", 5);
  Screens screens = MakeScreens();
  GameSetup setup;
  setup.overrideLevel = true;
  setup.gameLevel = 0;
  GameManager* game = MakeGame(setup);
  world->Frame(kDt);
  EXPECT_EQ(game->currentLevel, 0);
  EXPECT_EQ(game->currentLevelActual, 0);

  game->ResetLevel();
  // One request from start-up and one from the reset, which builds the same level again.
  EXPECT_EQ(RequestedLevels(), (std::vector<std::string>{"Tutorial", "Tutorial"}));

  // Completing saves the next number even with the override set.
  game->ShowLevelComplete(1.0f);
  EXPECT_EQ(Store().GetInt("Level", -1), 1);
  world->RunFor(1.1f);
  EXPECT_EQ(screens.complete->levelNumberLabel->Text(), "Level 0");
  // The level number moved to 1 when the tutorial was completed, so the button only has to build
  // that level.
  game->NextButton();
  EXPECT_EQ(RequestedLevels().back(), "Alpha");
}

TEST_F(FlowTest, ShowLevelFailReportsAtOnceAndShowsTheFailScreenAfterTheDelay) {
  Store().SetInt("Level", 7);
  Screens screens = MakeScreens();
  GameManager* game = MakeGame();
  world->Frame(kDt);
  game->currentScore = 12;

  game->ShowLevelFail(2.0f);
  const auto& event = cw::Analytics::LastEvent();
  EXPECT_EQ(event.value("event", ""), "game_finished");
  // The defaults in these reads are values the test would reject, so a field missing from the
  // event fails too.
  EXPECT_EQ(event.value("completed", true), false);
  EXPECT_EQ(event.value("level", ""), "00007");
  EXPECT_DOUBLE_EQ(event.value("score", -1.0), 12.0);

  cw::ScreenGroup* fail = screens.groups[2];
  // Just short of the two-second delay, when the fail screen must still be inactive.
  world->RunFor(1.9f);
  EXPECT_FALSE(fail->Owner()->ActiveSelf());
  // At 2 s the switch starts: other screens fade out over 0.1 s, then the fail screen fades in.
  world->RunFor(0.35f);
  EXPECT_TRUE(fail->Owner()->ActiveSelf());
  EXPECT_GT(fail->alpha, 0.0f);
}

TEST_F(FlowTest, ShowLevelCompleteAdvancesAtOnceThenFillsTheScreenAndCountsUp) {
  Store().SetInt("Level", 3);
  Screens screens = MakeScreens();
  GameManager* game = MakeGame();
  world->Frame(kDt);
  game->currentScore = 40;
  game->endMultiplier = 2.5f;

  // Reporting, advancing and saving happen inside this call; only the screen waits for the delay.
  // The checks up to the next run need no frame.
  game->ShowLevelComplete(1.0f);
  // The event names the level just completed; the number has moved on and is saved already.
  const auto& event = cw::Analytics::LastEvent();
  EXPECT_EQ(event.value("event", ""), "game_finished");
  EXPECT_EQ(event.value("completed", false), true);
  EXPECT_EQ(event.value("level", ""), "00003");
  EXPECT_EQ(game->currentLevel, 4);
  EXPECT_EQ(game->currentLevelActual, 1);  // 4 wraps to the first of three names
  EXPECT_EQ(Store().GetInt("Level", -1), 4);

  // The label is still empty at 0.95 seconds and filled at 1.05, which brackets the one-second
  // delay.
  world->RunFor(0.95f);
  EXPECT_EQ(screens.complete->levelNumberLabel->Text(), "");
  world->RunFor(0.1f);
  // The screen names the level that was completed, although currentLevel has been 4 since the
  // call.
  EXPECT_EQ(screens.complete->levelNumberLabel->Text(), "Level 3");
  EXPECT_EQ(screens.complete->scoreAmountLabel->Text(), "40");
  // The labels are filled first and the count-up gets its target later, so 0 here is expected.
  EXPECT_EQ(screens.complete->TargetScore(), 0);
  world->RunFor(0.25f);
  // Score times multiplier: 40 x 2.5 = 100.
  EXPECT_EQ(screens.complete->TargetScore(), 100);
  EXPECT_TRUE(screens.groups[3]->Owner()->ActiveSelf());
}

TEST_F(FlowTest, AddScoreShowsTheTotalAndTracesEachAmount) {
  Screens screens = MakeScreens();
  GameManager* game = MakeGame();
  world->Frame(kDt);
  game->AddScore(1);
  game->AddScore(5);
  EXPECT_EQ(game->currentScore, 6);
  EXPECT_EQ(screens.inGame->scoreLabel->Text(), "6");
  const auto scores = TraceEvents("score");
  // Stops the test before the entries are indexed if an amount was not traced.
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0]["amount"], 1);
  EXPECT_EQ(scores[0]["total"], 1);
  EXPECT_EQ(scores[1]["amount"], 5);
  EXPECT_EQ(scores[1]["total"], 6);
}

// At the edges of its range the score stays put instead of wrapping round (the sum is never undefined).
TEST_F(FlowTest, TheScoreStopsAtTheEdgesOfItsRange) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  // The cases cover sums that pass an edge, such as top - 3 + 5, one that lands on it exactly, top
  // - 5 + 5, and an ordinary negative amount, 10 - 3 = 7.
  const struct {
    int32_t score, amount, total;
  } cases[] = {
      {kTop - 3, 5, kTop}, {kTop, 1, kTop}, {kTop, kTop, kTop}, {kTop - 5, 5, kTop},
      {kBottom + 1, -5, kBottom}, {kBottom, kBottom, kBottom}, {10, -3, 7},
  };
  Screens screens = MakeScreens();
  GameManager* game = MakeGame();
  world->Frame(kDt);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.score) + " + " + std::to_string(c.amount));
    // Set directly, so that a case does not start from the total of the one before.
    game->currentScore = c.score;
    game->AddScore(c.amount);
    EXPECT_EQ(game->currentScore, c.total);
    EXPECT_EQ(screens.inGame->scoreLabel->Text(), std::to_string(c.total));
    // The trace grows over the cases, so the newest entry is the one to compare.
    EXPECT_EQ(TraceEvents("score").back()["total"], c.total);
  }
}

TEST_F(FlowTest, StartGameStartsTheRunnerAndTheProgressFillStaysInBounds) {
  Store().SetInt("Level", 7);
  Screens screens = MakeScreens();
  GameManager* game = MakeGame();
  world->Frame(kDt);

  // Without a built level there is nothing to start.
  game->StartGame();
  EXPECT_FALSE(game->gameStarted);

  PlayerScript* runner = MakeRunner();
  game->playerScript = runner;
  runner->distanceTravelled = 5.0f;
  game->currentScore = 9;
  game->StartGame();
  EXPECT_TRUE(game->gameStarted);
  EXPECT_EQ(game->currentScore, 0);
  // The distance already covered at the start becomes the zero point of the progress bar.
  EXPECT_FLOAT_EQ(game->progressbarOffset, 5.0f);
  EXPECT_TRUE(runner->startedRunning);
  EXPECT_FALSE(screens.menu->slideToStart->ActiveSelf());
  EXPECT_TRUE(screens.inGame->progressBarObject->ActiveSelf());
  EXPECT_EQ(cw::Analytics::LastEvent().value("event", ""), "game_started");
  EXPECT_EQ(cw::Analytics::LastEvent().value("level", ""), "00007");
  // The fill is checked against set distances, so the runner's own walk stays off.
  runner->startedRunning = false;

  const float length = runner->myPath->Length();
  struct Case {
    float distance, fill;
  };
  // The fill is (distance - 5) / (length - 5), held between 0 and 1. With a length of 100, 2 gives
  // a negative value and so 0, 52.5 gives 47.5 / 95 = 0.5, and 140 is cut to 1.
  const Case cases[] = {{2.0f, 0.0f}, {5.0f + 0.5f * (length - 5.0f), 0.5f}, {length + 40.0f, 1.0f}};
  for (const Case& c : cases) {
    runner->distanceTravelled = c.distance;
    world->Frame(kDt);
    EXPECT_NEAR(screens.inGame->progressBarFill->FillAmount(), c.fill, 1e-4f) << "distance " << c.distance;
  }

  // Only the bar's own flag counts: a hidden parent does not stop it, its own flag does.
  screens.groups[0]->Owner()->SetActive(false);
  runner->distanceTravelled = 5.0f;
  // The last case left the bar full, so dropping to 0 shows that it is still updated under a
  // hidden parent.
  world->Frame(kDt);
  EXPECT_NEAR(screens.inGame->progressBarFill->FillAmount(), 0.0f, 1e-4f);
  screens.inGame->progressBarObject->SetActive(false);
  runner->distanceTravelled = length;
  // An updated bar would now be full; staying at 0 shows that its own flag stopped it.
  world->Frame(kDt);
  EXPECT_NEAR(screens.inGame->progressBarFill->FillAmount(), 0.0f, 1e-4f);
}

TEST_F(FlowTest, HiddenInGameUiNeverShowsTheProgressBar) {
  Screens screens = MakeScreens();
  GameSetup setup;
  setup.hideInGameUI = true;
  GameManager* game = MakeGame(setup);
  world->Frame(kDt);
  PlayerScript* runner = MakeRunner();
  game->playerScript = runner;
  // A marker value that the distance set below would not produce, so finding it unchanged means
  // the bar was not updated.
  screens.inGame->progressBarFill->SetFillAmount(0.25f);
  game->StartGame();
  runner->startedRunning = false;
  runner->distanceTravelled = 60.0f;
  world->Frame(kDt);
  // The label is switched off as a component, while the bar is hidden through its object's active
  // flag.
  EXPECT_FALSE(screens.inGame->scoreLabel->IsEnabled());
  EXPECT_FALSE(screens.inGame->progressBarObject->ActiveSelf());
  EXPECT_FLOAT_EQ(screens.inGame->progressBarFill->FillAmount(), 0.25f);
}

TEST_F(FlowTest, ASecondGameControllerRemovesItsOwnObjectAndNeverStarts) {
  MakeScreens();
  GameManager* first = MakeGame();
  world->Frame(kDt);
  // References rather than plain pointers, because the object is going to be destroyed: a
  // reference to a destroyed object tests false and can still be checked.
  cw::Ref<GameManager> second = MakeGame();
  cw::Ref<cw::SceneObject> secondObject = second->Owner();
  // Two frames give the second controller its turn to start and leave time for the removal of its
  // object.
  world->Frame(kDt);
  world->Frame(kDt);
  EXPECT_EQ(GameManager::instance, first);
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(RequestedLevels().size(), 1u);  // only the first one's start-up built a level
}

TEST_F(FlowTest, DamagedProgressFallsBackToDefaultsAndIsRepaired) {
  // One value is out of range and the other has the wrong type; both must lead to the defaults of
  // a first run.
  Store().SetInt("Level", -4);
  Store().SetString("VibrateOff", "yes");
  MakeScreens();
  GameManager* game = MakeGame();
  world->Frame(kDt);
  EXPECT_EQ(game->currentLevel, 1);
  EXPECT_EQ(RequestedLevels(), std::vector<std::string>{"Alpha"});
  EXPECT_FALSE(game->vibrateOff);
  // A stored false comes back false whichever default is passed, so the two reads show that the
  // text was replaced by a real flag.
  EXPECT_TRUE(Store().GetBool("VibrateOff", true) == false && Store().GetBool("VibrateOff", false) == false);
}

TEST_F(FlowTest, NoLevelNamesIsReportedAndOnlyTheTutorialCanBeBuilt) {
  MakeScreens();
  GameSetup setup;
  setup.levelNames.clear();
  GameManager* game = MakeGame(setup);
  world->Frame(kDt);
  // The empty list is reported once, and start-up still goes on to build a level.
  ASSERT_EQ(cw::ContentErrors::Count(), 1u);
  EXPECT_EQ(cw::ContentErrors::All()[0].field, "levelNames");
  EXPECT_EQ(game->currentLevel, 1);
  // With no names the position is 0 for whatever level number, which selects the tutorial.
  EXPECT_EQ(game->currentLevelActual, 0);
  game->IncrementLevel();
  game->NextButton();
  // Start-up asks for the tutorial, and so does the button after the increment, because level 2
  // maps to position 0 as well.
  EXPECT_EQ(RequestedLevels(), (std::vector<std::string>{"Tutorial", "Tutorial"}));
}
