// What the game's subsystems announce. Each event is a plain value published on its own typed channel
// (engine/scene/EventChannel.h):
//
//   #include "events/GameEvents.h"
//   cw::EventChannel<RunnerDied>::Subscribe(this, [this](const RunnerDied& e) { ... });   // in OnCreate
//   cw::EventChannel<RunnerDied>::Publish({"obstacle"});
//
// Every game folder may include this header; it includes nothing of the game, so it makes no cycle. The
// trace (GameTrace.cpp) and analytics (GameAnalytics.cpp) subscribe for the whole run, before anything
// else, so their lines keep the order in which things happen. Events name objects by their scene names
// and carry what a listener needs to know, never a pointer to keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/EventChannel.h"
#include "engine/scene/Ref.h"

namespace cw {
class PathHolder;
class SceneObject;
}  // namespace cw
class PlayerScript;
class EndPlatform;

// ---- game flow ----

// Points paid for something the player did: the one way score is earned. The game controller adds
// them to the score and shows the floating text over `at` (at most `maxFontSize` tall when above 0);
// the payer then announces what was paid for (PieceKnocked, PlankLocked, BridgeLaid, ...).
struct ScorePayment {
  int32_t amount = 1;
  cw::Vec3 at{0.0f};
  float maxFontSize = 0.0f;
};

// The score moved by `amount` to `total` (the in-game score, not the saved coins).
struct ScoreEarned {
  int32_t amount = 0;
  int32_t total = 0;
};

// Level `level` is being built from the definition `name` (none: no usable definition).
struct LevelBuildStarted {
  std::optional<std::string> name;
  int32_t level = 0;
};
// The build of level `level` ended: the loading screen is gone and the level can be started.
struct LevelReady {
  std::string name;
  int32_t level = 0;
  int32_t items = 0;  // items of the definition placed
};
// What a level build made, announced as it is made (the builder also keeps it: LevelCreator::Built()).
// The runner's copy is in the scene, not yet set on its path.
struct RunnerPlaced {
  cw::Ref<cw::SceneObject> object;
  cw::Ref<PlayerScript> runner;  // none when the runner template has no PlayerScript
  cw::Ref<cw::PathHolder> path;
};
// The level's end platform is placed (none: this level has none, and the previous one is gone).
struct EndPlatformPlaced {
  cw::Ref<EndPlatform> platform;
};
// A build was asked for while another was running; the request is dropped.
struct LevelBuildBusy {
  std::string name;
};
// A level name without a usable definition at `path`.
struct LevelMissing {
  std::string name;
  std::string path;
  int32_t level = 0;
};
// Level `level` had no usable definition for `name`; the game goes on with `next`.
struct LevelSkipped {
  std::string name;
  std::string next;
  int32_t level = 0;
};
// The player started level `levelText` ("00000" form).
struct GameStarted {
  std::string levelText;
};
// The level ended: completed or failed, with the score reached.
struct LevelFinished {
  bool completed = false;
  float score = 0.0f;
  std::string levelText;
};
// The screen switcher shows a screen.
struct ScreenShown {
  std::string name;
};
// The player turned vibration on or off; the game controller keeps and saves the choice.
struct VibrateSwitched {
  bool off = false;
};

// What the screens ask of the game controller (a button or the end of a screen's show).
struct GameStartRequested {};     // start the level that is ready
struct LevelRetryRequested {};    // build the current level again and go back to the main menu
struct NextLevelRequested {};     // from the complete screen: on to the next level
struct LevelRebuildRequested {};  // build the current level without the main menu and loading screen

// The player turned the sound on or off.
struct SoundSwitched {
  bool off = false;
};

// ---- runner ----

// The runner died: the level is lost.
struct RunnerDied {
  std::string cause;  // "obstacle", "fall", ...
  std::string object;  // what hit him ("Item/Piece"), empty for a fall
  float speed = 0.0f;  // how fast it was moving, units a second
};
// The hand touched a checkpoint (phase "start") or the runner reached it (phase "finish").
struct CheckpointReached {
  std::string object;
  std::string phase;
};

// ---- hand and obstacles ----

// A gap button the hand struck has sunk in: the hand drops back to its resting height.
struct ButtonSunk {
  std::string item;
};

// A loose object struck by the hand (or its club) paid its point.
struct PieceKnocked {
  std::string object;
  std::string tag;
  int32_t amount = 1;
  cw::Vec3 at{0.0f};
};
// A vase on the end platform was smashed by the hand.
struct VaseSmashed {
  std::string object;
  cw::Vec3 at{0.0f};
};
// A plank was pushed into the middle of the track and paid its points.
struct PlankLocked {
  std::string object;
  std::string tag;
  int32_t amount = 5;
  cw::Vec3 at{0.0f};
};
// A gap button was struck (`right`: the right-hand one).
struct ButtonPressed {
  std::string object;
  bool right = false;
};
// A gap switch laid its bridge and paid its points.
struct BridgeLaid {
  std::string object;
  int32_t amount = 5;
  cw::Vec3 at{0.0f};
  std::string tag;
};
// The hand picked up a loose object as a club / let it go.
struct ClubGrabbed {
  std::string object;
};
struct ClubReleased {
  std::string object;
};
// A gap item cut its gap into the track at `at` / found no track and removed itself.
struct GapCut {
  std::string item;
  cw::Vec3 at{0.0f};
};
struct GapRemoved {
  std::string item;
  size_t groundFound = 0;
};

// ---- level end ----

// The end sequence began on the end platform: the camera turns to the multiplier walls.
struct EndSequenceStarted {};
// The hand crossed the finish line; the runner's speed after the boost.
struct FinishLineCrossed {
  float speed = 0.0f;
};
// The end slide began: share of the side bar filled and the slide's span and time.
struct EndSlideStarted {
  float fill = 0.0f;
  float startZ = 0.0f;
  float endZ = 0.0f;
  float time = 0.0f;
};
// The hand broke a multiplier wall, which set the end multiplier.
struct WallBroken {
  std::string object;
  float force = 0.0f;
  float radius = 0.0f;
  float multiplier = 0.0f;
};
// The hand's closing gesture after the end slide; the level is complete.
struct EndGesture {
  std::string gesture;
};
// One step of the complete screen's count-up: the value now shown.
struct CountUpTick {
  int64_t value = 0;
};
// The complete screen counted the score up to `target` (`first`/`last`: the values shown, none when
// the count had nothing to show).
struct CountUpFinished {
  int64_t target = 0;
  std::optional<int64_t> first;
  std::optional<int64_t> last;
};
