// The shipped scene played the way the app plays it: screens, input and the interface system, a finger
// that taps the start area and then sweeps the hand across the track. A short level with nothing on the
// track leads straight to the end platform; the run must get through the vases, the end sequence and the
// complete screen, and the next button must build the next level with the progress saved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "end/EndPlatform.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SaveStore.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystem.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "runner/PlayerScript.h"
#include "tests/game/ContentEdits.h"
#include "tests/game/ShippedLevels.h"
#include "tests/game/TraceEvents.h"
#include "tests/support/GameServices.h"
#include "tests/support/ScratchDir.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;

class FullLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped content with the tests' own levels (the short TestFinish) laid over it.
    tracePath = cw::test::OpenGameServices(cw::test::TestContent(), scratch.path, 1);
    cw::Haptics::SetEnabled(true);
    cw::Screen::SetSize(kWidth, kHeight);
    cw::Input::Reset();
    world = std::make_unique<cw::World>();
    world->AddSystem(std::make_unique<cw::Input>());
    ui = world->AddSystem(std::make_unique<cw::UiSystem>());
    previousSink = cw::Log::SetSink([this](const cw::LogEntry& e) { logged.push_back(cw::Log::Format(e)); });
  }

  // True when an error was reported against the content file at `path` and `field`.
  static bool ErrorReported(const std::string& path, const std::string& field) {
    for (const auto& e : cw::ContentErrors::All()) {
      if (e.file == cw::Assets::Root() + "/" + path + ".json" && e.field == field && !e.warning) return true;
    }
    return false;
  }

  // True when a line written to the log holds `words`.
  bool Logged(const std::string& words) const {
    for (const std::string& line : logged) {
      if (line.find(words) != std::string::npos) return true;
    }
    return false;
  }

  void TearDown() override {
    cw::Log::SetSink(previousSink);
    world.reset();
    cw::Input::Reset();
    cw::test::CloseGameServices();
  }

  // The shipped scene, playing `levels` in place of its own list (set before the first frame, when the
  // game controller reads the save store and builds the first level).
  GameManager* LoadScene(std::vector<std::string> levels) {
    auto scene = cw::Assets::Load<cw::SceneAsset>("Scenes/Main");
    if (!scene) return nullptr;
    scene->Instantiate();
    GameManager* game = GameManager::instance;
    if (game) game->levelNames = std::move(levels);
    return game;
  }

  // Plays from a copy of the content with the file at `path` changed (or written beside it as `as`);
  // returns the copy's folder.
  std::filesystem::path PlayFromACopy(const std::string& path, const std::function<void(nlohmann::json&)>& change,
                                      const std::string& as = "") {
    const std::filesystem::path content = scratch.path / "content";
    gametest::CopyWithOneFileChanged(CW_TEST_CONTENT_DIR, content, path, change, as);
    cw::Assets::Clear();
    cw::Assets::SetRoot(content.string());
    return content;
  }

  // Runs frames until `done` holds or `seconds` of frames have passed; true when it held.
  bool RunUntil(float seconds, const std::function<bool()>& done) {
    for (int i = 0, n = static_cast<int>(seconds / kDt); i < n; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  // One frame with the finger, once down, swinging the hand from side to side and a little forward.
  void Frame() {
    if (sweeping) {
      ++sweepFrame;
      const float t = static_cast<float>(sweepFrame) * kDt;
      const float units = 6.0f * std::sin(2.0f * 3.14159265f * t / 1.2f);
      const float forward = 6.0f * std::min(1.0f, t);
      // The hand moves by the finger's movement scaled by 60 / screen width.
      cw::Input::InjectTouch(0, cw::TouchPhase::Moved, kWidth * (0.5f + units / 60.0f),
                             kHeight * 0.3f + forward * kWidth / 60.0f / 1.2f);
    }
    world->Frame(kDt);
  }

  void TapStartAndSweep() {
    cw::Input::InjectTouch(0, cw::TouchPhase::Began, kWidth * 0.5f, kHeight * 0.3f);
    Frame();
    sweeping = true;
  }

  std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
    return gametest::TraceEvents(tracePath, event);
  }

  // A screen counts as shown once it is active and has faded more than half way in.
  static bool ScreenShown(const cw::Ref<cw::ScreenGroup>& group) {
    return group && group->Owner()->ActiveInHierarchy() && group->alpha > 0.5f;
  }
  void RunFor(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kDt); i < n; ++i) Frame();
  }

  cw::test::ScratchDir scratch;
  std::vector<std::string> logged;
  cw::Log::Sink previousSink;
  std::string tracePath;
  std::unique_ptr<cw::World> world;
  cw::UiSystem* ui = nullptr;
  bool sweeping = false;
  int sweepFrame = 0;
};

}  // namespace

TEST_F(FullLevelTest, AShortLevelIsPlayedToTheCompleteScreenAndNextBuildsTheFollowingLevel) {
  const std::string first = gametest::ReadShippedLevels().names.at(0);
  GameManager* game = LoadScene({"TestFinish", first});
  ASSERT_NE(game, nullptr);
  UIManager* screens = UIManager::instance;
  ASSERT_NE(screens, nullptr);
  UIInGameCanvas* inGame = screens->uIInGameCanvas.Get();
  UILevelCompleteCanvas* complete = screens->uILevelCompleteCanvas.Get();
  ASSERT_TRUE(inGame && complete && inGame->scoreLabel && inGame->scorePanel && inGame->sideBarFill);
  LevelCreator* creator = game->levelCreator.Get();
  ASSERT_NE(creator, nullptr);

  ASSERT_TRUE(RunUntil(5.0f, [&] { return game->playerScript && !creator->IsBuilding(); }));
  EXPECT_EQ(game->currentLevel, 1);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u);
  PlayerScript* runner = game->playerScript.Get();
  RunFor(1.0f);  // the loading screen goes, the start area shows

  TapStartAndSweep();
  ASSERT_TRUE(game->gameStarted);
  EXPECT_TRUE(runner->startedRunning);

  // Along the track and over the finish line onto the vase track, the character riding the hand.
  ASSERT_TRUE(RunUntil(90.0f, [&] { return runner->isDead || runner->inputController->hitCheckers; }));
  ASSERT_FALSE(runner->isDead);
  ASSERT_NE(game->endPlatform.Get(), nullptr);
  // The hand reaches the line first; the runner's own sensor follows a moment later.
  EXPECT_TRUE(RunUntil(2.0f, [&] { return runner->myPath.Get() == game->endPlatform->trackVases.Get(); }));

  // The sweeping hand smashes vases on the way to the end sequence, which starts the slide.
  ASSERT_TRUE(RunUntil(30.0f, [&] { return runner->isDead || !TraceEvents("end_slide").empty(); }));
  ASSERT_FALSE(runner->isDead);
  const int32_t score = game->currentScore;
  EXPECT_GT(score, 0);
  EXPECT_GT(inGame->sideBarFill->FillAmount(), 0.0f);
  EXPECT_EQ(cw::Time::timeScale(), 1.0f);
  EXPECT_FALSE(inGame->scorePanel->ActiveSelf()) << "the score and its panel are hidden for the end sequence";
  EXPECT_EQ(runner->Owner()->Parent(), game->endPlatform->Owner());

  // Walls break during the slide; the dance and the gesture lead to the complete screen.
  ASSERT_TRUE(RunUntil(15.0f, [&] { return ScreenShown(screens->canvasGroups[3]); }));
  EXPECT_FALSE(TraceEvents("wall_broken").empty());
  EXPECT_GE(game->endMultiplier, 1.0f);
  EXPECT_EQ(game->currentScore, score) << "nothing scores once the slide has begun";
  EXPECT_EQ(game->currentLevel, 2);
  EXPECT_EQ(cw::SaveStore::Instance().GetInt("Level", 0), 2);
  EXPECT_EQ(complete->levelNumberLabel->Text(), "Level 1");

  // The count-up ends at the score times the multiplier (halves to even).
  const int32_t target = static_cast<int32_t>(std::nearbyint(game->endMultiplier * static_cast<float>(score)));
  RunFor(4.0f);
  EXPECT_EQ(complete->TargetScore(), target);
  EXPECT_EQ(complete->scoreAmountLabel->Text(), std::to_string(std::max(target, score)));
  EXPECT_EQ(game->currentScore, score);

  // Next builds the following level; the menu comes back and a new run starts with a fresh score.
  ASSERT_TRUE(ui->Press("NextButton"));
  ASSERT_TRUE(RunUntil(5.0f, [&] { return !creator->IsBuilding() && game->playerScript.Get() != runner; }));
  ASSERT_NE(game->playerScript.Get(), nullptr);
  const auto ready = TraceEvents("level_ready");
  ASSERT_EQ(ready.size(), 2u);
  EXPECT_EQ(ready.back().value("name", ""), first);
  EXPECT_EQ(ready.back().value("level", 0), 2);
  EXPECT_TRUE(ScreenShown(screens->canvasGroups[1]));
  EXPECT_EQ(game->cameraManager->Owner()->Parent(), game->playerScript->Owner());

  cw::Input::InjectTouch(0, cw::TouchPhase::Ended, kWidth * 0.5f, kHeight * 0.3f);
  sweeping = false;
  RunFor(1.0f);
  TapStartAndSweep();
  RunFor(0.5f);
  EXPECT_TRUE(game->gameStarted);
  EXPECT_TRUE(game->playerScript->startedRunning);
  EXPECT_EQ(game->currentScore, 0);
  EXPECT_TRUE(inGame->scoreLabel->IsEnabled());
  EXPECT_TRUE(inGame->scoreLabel->Owner()->ActiveInHierarchy()) << "the score shows again on the next level";
  EXPECT_TRUE(inGame->scorePanel->ActiveInHierarchy());
  EXPECT_EQ(inGame->scoreLabel->Text(), "0");
}

// Building a level lets go of what only the level before it used (its definition here; its track and
// items the same way) and keeps what both use.
TEST_F(FullLevelTest, BuildingALevelLetsGoOfWhatOnlyTheLevelBeforeUsed) {
  const std::string first = gametest::ReadShippedLevels().names.at(0);
  GameManager* game = LoadScene({"TestFinish", first});
  ASSERT_NE(game, nullptr);
  LevelCreator* creator = game->levelCreator.Get();
  ASSERT_NE(creator, nullptr);
  ASSERT_TRUE(RunUntil(5.0f, [&] { return game->playerScript && !creator->IsBuilding(); }));
  ASSERT_TRUE(cw::Assets::IsLoaded(LevelDefiner::PathOf("TestFinish")));
  ASSERT_TRUE(cw::Assets::IsLoaded("End/EndPlatform"));

  creator->CreateLevel(LevelDefiner::Find(first));
  ASSERT_TRUE(RunUntil(5.0f, [&] { return !creator->IsBuilding(); }));
  ASSERT_EQ(TraceEvents("level_ready").size(), 2u);
  EXPECT_FALSE(cw::Assets::IsLoaded(LevelDefiner::PathOf("TestFinish"))) << "the level no longer played";
  EXPECT_TRUE(cw::Assets::IsLoaded(LevelDefiner::PathOf(first)));
  EXPECT_TRUE(cw::Assets::IsLoaded("End/EndPlatform")) << "the end platform both levels use";
}

// A level name without a definition is named on the loading screen (the log names the file looked
// for), then the next level in the list is built; the saved progress stays, and a list where nothing
// can be built ends the tries.
TEST_F(FullLevelTest, AMissingLevelIsNamedAndTheNextOneIsBuilt) {
  const std::string first = gametest::ReadShippedLevels().names.at(0);
  GameManager* game = LoadScene({"NoSuchLevel", first});
  ASSERT_NE(game, nullptr);
  UIMainMenuCanvas* menu = UIManager::instance ? UIManager::instance->uIMainMenuCanvas.Get() : nullptr;
  ASSERT_TRUE(menu && menu->loadingScreen);
  LevelCreator* creator = game->levelCreator.Get();
  ASSERT_NE(creator, nullptr);
  RunFor(1.0f);
  const cw::SceneObject* message = menu->loadingScreen->FindPath("LoadingMessage");
  ASSERT_NE(message, nullptr);
  ASSERT_TRUE(message->ActiveInHierarchy());
  const auto* label = message->GetComponentInChildren<cw::TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->Text().find("\"NoSuchLevel\""), std::string::npos) << label->Text();
  EXPECT_NE(label->Text().find("no level of that name"), std::string::npos) << label->Text();
  EXPECT_NE(label->Text().find("next level"), std::string::npos) << label->Text();
  EXPECT_EQ(label->Text().find(".json"), std::string::npos) << "the player is shown no file: " << label->Text();
  EXPECT_TRUE(Logged(cw::Assets::Root() + "/Levels/NoSuchLevel.json")) << "the log names the file looked for";
  EXPECT_EQ(game->playerScript.Get(), nullptr);

  ASSERT_TRUE(RunUntil(GameManager::kMissingLevelWait + 5.0f, [&] { return !TraceEvents("level_ready").empty(); }));
  EXPECT_EQ(TraceEvents("level_ready").back().value("name", ""), first);
  EXPECT_EQ(TraceEvents("level_skipped").size(), 1u);
  EXPECT_EQ(game->currentLevel, 2);
  EXPECT_EQ(cw::SaveStore::Instance().GetInt("Level", 1), 1) << "skipping saves nothing";
  RunFor(1.0f);
  EXPECT_FALSE(menu->loadingScreen->ActiveInHierarchy());
  EXPECT_NE(game->playerScript.Get(), nullptr);
}

// A level whose definition has a fault: the loading screen shows the level's name and the fault as a
// player can read it, without the content folder's path, which the log keeps.
TEST_F(FullLevelTest, AFaultyLevelShowsItsNameAndFaultAndTheLogKeepsThePath) {
  const std::string first = gametest::ReadShippedLevels().names.at(0);
  const std::filesystem::path content = PlayFromACopy(
      "Levels/TestFaults", [](nlohmann::json& j) { j["spacingMin"] = -5; }, "Levels/Faulty");

  GameManager* game = LoadScene({"Faulty", first});
  ASSERT_NE(game, nullptr);
  UIMainMenuCanvas* menu = UIManager::instance ? UIManager::instance->uIMainMenuCanvas.Get() : nullptr;
  ASSERT_TRUE(menu && menu->loadingScreen);
  RunFor(1.0f);
  const cw::SceneObject* message = menu->loadingScreen->FindPath("LoadingMessage");
  ASSERT_NE(message, nullptr);
  const auto* label = message->GetComponentInChildren<cw::TextLabel>(true);
  ASSERT_NE(label, nullptr);
  const std::string text = label->Text();
  EXPECT_TRUE(message->ActiveInHierarchy());
  EXPECT_EQ(text.rfind("Level \"Faulty\" could not be loaded: spacingMin: ", 0), 0u) << text;
  EXPECT_NE(text.find("negative step"), std::string::npos) << text;
  EXPECT_NE(text.find("next level"), std::string::npos) << text;
  EXPECT_EQ(text.find(content.string()), std::string::npos) << text;
  EXPECT_EQ(text.find(".json"), std::string::npos) << text;
  EXPECT_TRUE(Logged((content / "Levels/Faulty.json").string() + ": spacingMin: "));
  ASSERT_TRUE(RunUntil(GameManager::kMissingLevelWait + 5.0f, [&] { return !TraceEvents("level_ready").empty(); }));
  EXPECT_EQ(TraceEvents("level_ready").back().value("name", ""), first);
}

// Screens the switcher cannot show are named where the game loads them, as --check-content names them,
// and the game goes on without them: the scene loads, the level is built, nothing breaks.
TEST_F(FullLevelTest, BrokenScreensAreNamedAtLoadAndTheGameGoesOnWithoutThem) {
  const std::string first = gametest::ReadShippedLevels().names.at(0);
  PlayFromACopy("UI/Screens", [](nlohmann::json& j) {
    gametest::ForEachComponent(j, "UIManager",
                               [](nlohmann::json& f) { std::swap(f["canvasGroups"][0], f["canvasGroups"][1]); });
  });
  GameManager* game = LoadScene({first});
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(UIManager::instance, nullptr) << "screens that show the wrong screen count as missing";
  EXPECT_TRUE(ErrorReported("UI/Screens", "Screens: UIManager.canvasGroups[1]"));
  ASSERT_TRUE(RunUntil(5.0f, [&] { return !TraceEvents("level_ready").empty(); }));
  EXPECT_NE(game->playerScript.Get(), nullptr);
  TapStartAndSweep();
  RunFor(2.0f);
  EXPECT_FALSE(game->gameStarted) << "with no start prompt there is nothing to start from";
}

// A floating-score template without its PlusOneScript is named where the scene loads, and the game
// shows no floating scores rather than ones that never go away.
TEST_F(FullLevelTest, AFloatingScoreThatWouldStayIsLeftOut) {
  PlayFromACopy("Effects/PlusOne", [](nlohmann::json& j) { gametest::RemoveComponents(j, "PlusOneScript"); });
  GameManager* game = LoadScene({gametest::ReadShippedLevels().names.at(0)});
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->plusOnePrefab, nullptr);
  EXPECT_NE(UIManager::instance, nullptr) << "the screens are not at fault";
  EXPECT_TRUE(ErrorReported("Scenes/Main", "GameController: GameManager.plusOnePrefab"));
  RunFor(1.0f);
}

TEST_F(FullLevelTest, AListWithNothingToBuildIsTriedOnceThrough) {
  GameManager* game = LoadScene({"NoSuchLevel", "NorThisOne"});
  ASSERT_NE(game, nullptr);
  RunFor(4.0f * GameManager::kMissingLevelWait);
  EXPECT_EQ(TraceEvents("level_missing").size(), 3u) << "the first, the second, and the first again";
  EXPECT_EQ(TraceEvents("level_skipped").size(), 2u);
  EXPECT_TRUE(TraceEvents("level_ready").empty());
}
