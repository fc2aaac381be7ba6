// A small world for the game-flow tests: a save store, analytics and trace in a scratch directory, an
// empty content root (so every level name is one without a definition), the five screens built in
// code, and helpers to make a game controller, a runner on a straight path and a camera rig.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/path/PathHolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SaveStore.h"
#include "engine/render/Camera.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/game/TraceEvents.h"
#include "tests/support/GameServices.h"
#include "tests/support/ScratchDir.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UILevelFailCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"

namespace flowtest {

constexpr float kDt = 1.0f / 60.0f;

struct Screens {
  UIManager* manager = nullptr;
  std::array<cw::ScreenGroup*, 5> groups{};
  UIMainMenuCanvas* menu = nullptr;
  cw::TextLabel* loadingMessage = nullptr;
  UIInGameCanvas* inGame = nullptr;
  UILevelCompleteCanvas* complete = nullptr;
};

struct GameSetup {
  std::vector<std::string> levelNames{"Alpha", "Bravo", "Charlie"};
  std::string tutorialLevelName = "Tutorial";
  bool overrideLevel = false;
  int32_t gameLevel = 0;
  bool hideInGameUI = false;
};

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch.path / "content");
    tracePath = cw::test::OpenGameServices((scratch.path / "content").string(), scratch.path, 1);
    cw::Haptics::SetEnabled(true);
    world = std::make_unique<cw::World>();
  }

  void TearDown() override {
    world.reset();
    cw::test::CloseGameServices();
  }

  // A fresh world over the same save store, as a new run of the game.
  void Restart() {
    world.reset();
    world = std::make_unique<cw::World>();
  }

  cw::SaveStore& Store() { return cw::SaveStore::Instance(); }

  Screens MakeScreens() {
    Screens s;
    cw::Scene& scene = world->GetScene();
    scene.BeginConstruction();
    cw::SceneObject* root = cw::SceneObject::Create("Screens");
    s.manager = root->AddComponent<UIManager>();
    s.manager->fadeTime = 0.1f;
    const char* names[5] = {"InGame", "MainMenu", "LevelFail", "LevelComplete", "GradualUnlock"};
    for (int i = 0; i < 5; ++i) {
      cw::SceneObject* o = cw::SceneObject::Create(names[i], root);
      s.groups[i] = o->AddComponent<cw::ScreenGroup>();
      s.groups[i]->alpha = 0.0f;
      o->SetActive(false);
      s.manager->canvasGroups.emplace_back(s.groups[i]);
    }
    cw::SceneObject* menuObject = s.groups[1]->Owner();
    s.menu = menuObject->AddComponent<UIMainMenuCanvas>();
    s.menu->loadingScreen = cw::SceneObject::Create("Loading", menuObject);
    // As the screens hold it: a panel with its text on a child.
    cw::SceneObject* messagePanel = cw::SceneObject::Create("LoadingMessage", s.menu->loadingScreen.Get());
    s.loadingMessage = cw::SceneObject::Create("Text", messagePanel)->AddComponent<cw::TextLabel>();
    s.menu->slideToStart = cw::SceneObject::Create("SlideToStart", menuObject);

    cw::SceneObject* inGameObject = s.groups[0]->Owner();
    s.inGame = inGameObject->AddComponent<UIInGameCanvas>();
    s.inGame->scoreLabel = cw::SceneObject::Create("Score", inGameObject)->AddComponent<cw::TextLabel>();
    s.inGame->progressBarObject = cw::SceneObject::Create("ProgressBar", inGameObject);
    s.inGame->progressBarFill =
        cw::SceneObject::Create("Fill", s.inGame->progressBarObject.Get())->AddComponent<cw::Image>();

    s.groups[2]->Owner()->AddComponent<UILevelFailCanvas>();
    cw::SceneObject* completeObject = s.groups[3]->Owner();
    s.complete = completeObject->AddComponent<UILevelCompleteCanvas>();
    s.complete->levelNumberLabel = cw::SceneObject::Create("LevelNumber", completeObject)->AddComponent<cw::TextLabel>();
    s.complete->scoreAmountLabel = cw::SceneObject::Create("ScoreAmount", completeObject)->AddComponent<cw::TextLabel>();
    s.complete->multiplierAmountLabel =
        cw::SceneObject::Create("Multiplier", completeObject)->AddComponent<cw::TextLabel>();

    s.manager->uIMainMenuCanvas = s.menu;
    s.manager->uIInGameCanvas = s.inGame;
    s.manager->uILevelFailCanvas = s.groups[2]->Owner()->GetComponent<UILevelFailCanvas>();
    s.manager->uILevelCompleteCanvas = s.complete;
    scene.EndConstruction(root);
    return s;
  }

  // The game controller as the scene holds it; its start-up runs on the next frame.
  GameManager* MakeGame(const GameSetup& setup = {}, CameraManager* rig = nullptr) {
    cw::Scene& scene = world->GetScene();
    scene.BeginConstruction();
    cw::SceneObject* o = cw::SceneObject::Create("GameController");
    auto* game = o->AddComponent<GameManager>();
    game->levelNames = setup.levelNames;
    game->tutorialLevelName = setup.tutorialLevelName;
    game->overrideLevel = setup.overrideLevel;
    game->gameLevel = setup.gameLevel;
    game->hideInGameUI = setup.hideInGameUI;
    game->cameraManager = rig;
    scene.EndConstruction(o);
    return game;
  }

  // A camera rig at the scene's root, as the scene holds it.
  CameraManager* MakeRig(cw::Vec3 position, cw::Vec3 euler, std::vector<int32_t> cullLayers = {}) {
    cw::Scene& scene = world->GetScene();
    scene.BeginConstruction();
    cw::SceneObject* o = cw::SceneObject::Create("CameraRig");
    o->transform.SetLocalPose(position, cw::EulerToQuat(euler));
    auto* cam = o->AddComponent<cw::Camera>();
    cam->fieldOfView = 58.0f;
    cam->nearClip = 0.5f;
    cam->farClip = 400.0f;
    auto* rig = o->AddComponent<CameraManager>();
    rig->customCull = 80.0f;
    rig->customCullLayers = std::move(cullLayers);
    scene.EndConstruction(o);
    return rig;
  }

  // A runner standing on a straight 100-unit path along +z, with a hand whose own steering is off (the
  // tests set its position fields directly).
  PlayerScript* MakeRunner() {
    cw::SceneObject* track = cw::SceneObject::Create("Track");
    auto* path = track->AddComponent<cw::PathHolder>();
    path->points = {cw::Vec3(0.0f, 0.0f, 0.0f), cw::Vec3(0.0f, 0.0f, 50.0f), cw::Vec3(0.0f, 0.0f, 100.0f)};
    path->MarkChanged();
    cw::SceneObject* runnerObject = cw::SceneObject::Create("Runner");
    cw::SceneObject* handObject = cw::SceneObject::Create("Hand", runnerObject);
    auto* hand = handObject->AddComponent<InputController>();
    hand->SetEnabled(false);
    auto* runner = runnerObject->AddComponent<PlayerScript>();
    runner->inputController = hand;
    runner->myPath = path;
    return runner;
  }

  std::vector<nlohmann::json> TraceEvents(const std::string& event) const {
    return gametest::TraceEvents(tracePath, event);
  }
  // Names of the level definitions asked for so far (none exist, so each shows up as missing).
  std::vector<std::string> RequestedLevels() const {
    std::vector<std::string> names;
    for (const auto& e : TraceEvents("level_missing")) names.push_back(e.value("name", ""));
    return names;
  }

  cw::test::ScratchDir scratch;
  std::string tracePath;
  std::unique_ptr<cw::World> world;
};

}  // namespace flowtest
