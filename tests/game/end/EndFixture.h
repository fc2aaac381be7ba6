// A small world for the level-end and gap tests: content from the source tree, a save store in a
// scratch directory, and a game controller whose first frame has run (so its level request is behind
// us) and whose game is running, as the start control leaves it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/core/Time.h"
#include "engine/platform/SaveStore.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "tests/platform/ScratchDir.h"

namespace endtest {

constexpr float kDt = 1.0f / 60.0f;

class EndWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ContentErrors::SetQuiet(true);
    cw::ContentErrors::Clear();
    cw::Assets::Clear();
    cw::Assets::SetRoot(CW_SOURCE_DIR "/content");
    cw::SaveStore::Open(scratch.path);
    cw::Time::SetTimeScale(1.0f);
    world = std::make_unique<cw::World>();
  }

  void TearDown() override {
    world.reset();
    cw::Time::SetTimeScale(1.0f);
    cw::Assets::Clear();
  }

  GameManager* MakeGame() {
    cw::SceneObject* o = cw::SceneObject::Create("Game");
    auto* game = o->AddComponent<GameManager>();
    game->levelNames = {"NoSuchLevel"};
    game->plusOnePrefab = cw::Assets::Load<cw::Template>("Effects/PlusOne");
    Frames(1);
    game->currentScore = 0;
    game->gameStarted = true;
    return game;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kDt);
  }
  void RunFor(float seconds) { world->RunFor(seconds, kDt); }

  cw::test::ScratchDir scratch;
  std::unique_ptr<cw::World> world;
};

}  // namespace endtest
