// A test in a small game world (see GameWorld.h) over the shipped content: a save store in a scratch
// folder, the clock at normal speed, a fresh engine world; `MakeGame()` adds the running game controller.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Time.h"
#include "engine/platform/SaveStore.h"
#include "engine/runtime/World.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/GameWorld.h"
#include "tests/support/ScratchDir.h"

namespace cw::test {

class GameWorldTest : public ContentFixture {
 protected:
  void SetUp() override {
    SaveStore::Open(scratch.path);
    Time::SetTimeScale(1.0f);
    world = std::make_unique<World>();
  }
  void TearDown() override {
    world.reset();
    Time::SetTimeScale(1.0f);
    SaveStore::Close();
  }

  GameManager* MakeGame() { return MakeRunningGame(*world); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kFrameDt);
  }
  void RunFor(float seconds) { world->RunFor(seconds, kFrameDt); }

  ScratchDir scratch;
  std::unique_ptr<World> world;
};

}  // namespace cw::test
