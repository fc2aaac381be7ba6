// A world with a game controller over the shipped content (no level builder, no saves on disk beyond a
// scratch folder) for the screens' tests, which read and write the controller's state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SaveStore.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "game/GameManager.h"
#include "tests/support/ContentScope.h"
#include "tests/support/ScratchDir.h"

class UiGameFixture : public ::testing::Test {
 protected:
  // Counts the pulses that reach the device.
  struct PulseCounter : cw::Haptics::Backend {
    explicit PulseCounter(int* count) : count(count) {}
    bool Rumble(float, int) override {
      ++*count;
      return true;
    }
    int* count;
  };

  void SetUp() override {
    cw::SaveStore::Open(scratch.path);
    cw::Haptics::UseBackend(std::make_unique<PulseCounter>(&pulses));
    cw::Haptics::SetEnabled(true);
    world = std::make_unique<cw::World>();
    // A controller without level names is reported as bad content; these tests need none.
    game = cw::SceneObject::Create("GameController")->AddComponent<GameManager>();
    // The controller's first frame reads the saves and asks for a build, stopping every tween; let it
    // happen before the test starts its own.
    Frames(1);
    cw::ContentErrors::Clear();
  }
  void TearDown() override {
    world.reset();
    cw::Haptics::UseBackend(nullptr);
    cw::Haptics::SetEnabled(true);
    cw::SaveStore::Close();
  }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int k = 0; k < n; ++k) world->Frame(dt);
  }

  cw::test::ContentScope content;
  cw::test::ScratchDir scratch;
  int pulses = 0;
  std::unique_ptr<cw::World> world;
  GameManager* game = nullptr;
};
