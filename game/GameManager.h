// The game controller: keeps the player's progress in the save store, turns the level number into a
// level definition, has it built, starts, fails and completes levels and keeps the score. Its scene
// object is the parent of everything a level is made of. Reached as GameManager::instance, a front door
// to the one instance the engine holds (engine/scene/SingletonComponent.h). It is the game's GameState
// (events/GameState.h), which is all the other game folders read of it; they ask it for things by events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SingletonComponent.h"
#include "events/GameState.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Sequence.h"

namespace cw {
class Template;
class PhysicsMaterial;
}  // namespace cw

class LevelCreator;
class PlayerScript;
class CameraManager;
class EndPlatform;
class LevelDefiner;
struct ScorePayment;

class GameManager : public GameState {
  CW_COMPONENT(GameManager)

 public:
  static constexpr cw::InstanceDoor<GameManager, GameState> instance{};

  bool overrideLevel = false;
  bool hideInGameUI = false;
  int32_t gameLevel = 0;
  int32_t currentLevelActual = 0;
  std::string tutorialLevelName;
  std::vector<std::string> levelNames;
  cw::Ref<LevelCreator> levelCreator;
  cw::Ref<CameraManager> cameraManager;
  int32_t currentCoinsAmount = 0;
  int32_t totalCoins = 0;
  float progressbarOffset = 0.0f;
  std::shared_ptr<cw::Template> plusOnePrefab;
  float endMultiplier = 0.0f;
  // Set before the first frame by `clearway --level`: every build is this level (its number in the
  // level list when it has one) and the saved progress is left as it is. Empty: play as saved.
  std::string playOnlyLevel;
  int32_t playOnlyNumber = -1;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  // SingletonComponent's rule; the instance also starts listening to what the other parts announce.
  bool RegisterInstance();

  void StartGame();
  // Builds the level at currentLevelActual without the main-menu request and loading screen that
  // CreateLevel adds (the gradual unlock screen builds this way); nothing while a build runs.
  void BuildCurrentLevelQuietly();
  void ResetLevel();
  void NextButton();
  void ShowLevelFail(float delay);
  void ShowLevelFailDelayed();
  void ShowLevelComplete(float delay);
  void IncrementLevel();
  void AddScore(int32_t amount);
  // Adds a payment to the score and shows its floating text; every payment of the game comes here.
  void Pay(const ScorePayment& payment);
  void VibrateMainfest();

  // Level number -> 1-based position in levelNames (0 stays 0, the tutorial); the name to build.
  static int32_t LevelPosition(int32_t level, int32_t nameCount);
  std::string LevelNameForPosition(int32_t position) const;
  // "00000" formatting of a level number for analytics.
  static std::string LevelText(int32_t level);

  // Copies the floating score text template over a scoring object; every payment shows one.
  cw::SceneObject* SpawnPlusOne(cw::Vec3 at) const;

  static void Reflect(cw::TypeBuilder<GameManager>& t);

 // How long the loading screen names a level that cannot be built before the next one is built.
  static constexpr float kMissingLevelWait = 4.0f;

 // How long the fail and complete screens wait after the runner's death and the end gesture.
  static constexpr float kFailScreenDelay = 2.0f;
  static constexpr float kCompleteScreenDelay = 1.0f;

 private:
  // Subscribes to what the other parts announce (a build started, the runner died, the end gesture,
  // the screens' requests, ...).
  void Listen();
  void CreateLevel(const std::string& levelName);
  // The steps every build shares: the camera rig off the old runner, the definition of `levelName`,
  // and none instead of one the builder cannot build (`unbuildable` then says so).
  std::shared_ptr<const LevelDefiner> PrepareBuild(const std::string& levelName, bool& unbuildable);
  // What the loading screen says of a level that cannot be built: its name and the first fault (the log
  // gets the same with the file's full path).
  std::string MissingLevelText(const std::string& levelName, const std::string& path, bool unbuildable) const;
  cw::Sequence ShowLevelCompleteDelayed(float delay);
  // Builds the level after a missing one, so the player is never left on the loading screen.
  cw::Sequence GoPastMissingLevel(std::string missing);
  int32_t missingInARow = 0;  // levels in a row that could not be built; the whole list once at most
  // The next level's definition, read while the complete screen shows; let go once its build starts.
  std::shared_ptr<const LevelDefiner> nextDefinition;
};
