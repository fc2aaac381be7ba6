// A small game world built in code, shared by tests and benchmarks: a game controller past its first
// frame with its game running (as the start control leaves it), a straight track with its road, and the
// last stretch of a level as the builder leaves it (the shipped end platform 3 units before the end of a
// straight track, and the shipped runner walking onto it). Header-only; callers link the game.
#pragma once

#include <vector>

#include "end/EndPlatform.h"
#include "engine/core/Math.h"
#include "engine/path/PathHolder.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "track/RoadMeshCreator.h"
#include "runner/PlayerScript.h"

namespace cw::test {

constexpr float kFrameDt = 1.0f / 60.0f;

// The game controller as a level starts: no level of its own to build (its one level name has no
// definition), the shipped floating score text, its first frame behind it, score 0 and the game running.
inline GameManager* MakeRunningGame(World& world) {
  SceneObject* o = SceneObject::Create("Game");
  auto* game = o->AddComponent<GameManager>();
  game->levelNames = {"NoSuchLevel"};
  game->plusOnePrefab = Assets::Load<Template>("Effects/PlusOne");
  world.Frame(kFrameDt);
  game->currentScore = 0;
  game->gameStarted = true;
  return game;
}

// A straight track along +z from the origin, `length` long, with the road the level builder gives it
// (7 units wide each side of the middle, 0.8 thick, on the ground layer).
inline PathHolder* MakeStraightTrack(SceneObject* parent, float length = 60.0f) {
  SceneObject* trackObject = SceneObject::Create("Track", parent);
  auto* path = trackObject->AddComponent<PathHolder>();
  path->points = {Vec3(0.0f), Vec3(0.0f, 0.0f, length * 0.5f), Vec3(0.0f, 0.0f, length)};
  path->MarkChanged();
  auto* road = trackObject->AddComponent<RoadMeshCreator>();
  road->roadWidth = 7.0f;
  road->thickness = 0.8f;
  road->layer = 8;
  road->CreateTrack();
  return path;
}

// The last stretch of a level: a 60-unit straight track under the game controller, the shipped end
// platform 3 units before its end and, when asked, the shipped runner 20 units along it. A frame has
// run so every part has started; the runner is set on the track but not yet running.
struct EndStretch {
  GameManager* game = nullptr;
  PathHolder* track = nullptr;
  SceneObject* platform = nullptr;
  PlayerScript* runner = nullptr;

  // False when a shipped template is missing (the caller says so and stops).
  bool Build(World& world, bool withRunner) {
    game = MakeRunningGame(world);
    track = MakeStraightTrack(game->Owner());
    auto platformTemplate = Assets::Load<Template>("End/EndPlatform");
    if (!platformTemplate) return false;
    const float e = track->Length() - 3.0f;
    platform = platformTemplate->Instantiate(track->PointAtDistance(e), track->RotationAtDistance(e), game->Owner());
    game->endPlatform = platform->GetComponent<EndPlatform>();
    if (withRunner) {
      auto runnerTemplate = Assets::Load<Template>("Runner/Player");
      if (!runnerTemplate) return false;
      runner = runnerTemplate->Instantiate(Vec3(0.0f, 0.0f, 20.0f), kIdentity, nullptr)->GetComponent<PlayerScript>();
      runner->Setup(track);
    }
    world.Frame(kFrameDt);
    return game->endPlatform != nullptr && (!withRunner || runner != nullptr);
  }

  // Everything built, gone at the end of one more frame.
  void Destroy(World& world) {
    if (runner) SceneObject::Destroy(runner->Owner());
    if (game) SceneObject::Destroy(game->Owner());
    world.Frame(kFrameDt);
    *this = {};
  }
};

}  // namespace cw::test
