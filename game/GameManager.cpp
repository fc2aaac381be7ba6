#include "game/GameManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SaveStore.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tween.h"
#include "engine/ui/TextLabel.h"
#include "events/GameEvents.h"
#include "end/EndPlatform.h"
#include "end/EndSlide.h"
#include "game/CameraManager.h"
#include "level/LevelCreator.h"
#include "level/LevelDefiner.h"
#include "runner/PlayerScript.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/PlusOneScript.h"
#include "ui/UIManager.h"

namespace {
// The runner and end platform a build places become the game controller's, and the camera rig rides
// under the runner.
const bool kBuildSubscribed = [] {
  cw::EventChannel<RunnerPlaced>::SubscribeForRun([](const RunnerPlaced& e) {
    GameManager* game = GameManager::instance;
    if (!game) return;
    game->playerScript = e.runner;
    if (game->cameraManager && e.object) game->cameraManager->Owner()->transform.SetParent(e.object.Get(), true);
  });
  cw::EventChannel<EndPlatformPlaced>::SubscribeForRun([](const EndPlatformPlaced& e) {
    if (GameManager* game = GameManager::instance) game->endPlatform = e.platform;
  });
  // The multiplier wall the hand broke last sets the multiplier of the level's score.
  cw::EventChannel<WallBroken>::SubscribeForRun([](const WallBroken& e) {
    if (GameManager* game = GameManager::instance) game->endMultiplier = e.multiplier;
  });
  return true;
}();

// Payments reach whichever game controller is the instance; none is paid while there is none.
const bool kPaymentsSubscribed = [] {
  cw::EventChannel<ScorePayment>::SubscribeForRun([](const ScorePayment& payment) {
    if (GameManager* game = GameManager::instance) game->Pay(payment);
  });
  return true;
}();

constexpr const char* kLevelKey = "Level";
constexpr const char* kCoinsKey = "Coins";
constexpr const char* kVibrateOffKey = "VibrateOff";

UIMainMenuCanvas* MainMenu() { return UIManager::instance ? UIManager::instance->uIMainMenuCanvas.Get() : nullptr; }
UIInGameCanvas* InGame() { return UIManager::instance ? UIManager::instance->uIInGameCanvas.Get() : nullptr; }
UILevelCompleteCanvas* Complete() {
  return UIManager::instance ? UIManager::instance->uILevelCompleteCanvas.Get() : nullptr;
}
void SwitchTo(UIManager::CanvasName name) {
  if (UIManager::instance) UIManager::instance->SwitchToCanvas(name);
}

// The first error reported against `file` (a path ending in it), or none.
const cw::ContentErrors::Entry* FirstFaultIn(const std::string& file) {
  for (const auto& e : cw::ContentErrors::All()) {
    if (!e.warning && e.file.size() >= file.size() && e.file.compare(e.file.size() - file.size(), file.size(), file) == 0) {
      return &e;
    }
  }
  return nullptr;
}

// A content file as the player may read it: its path inside the content folder, without the folder.
std::string ContentName(const std::string& file) {
  std::string name = file;
  const std::string& root = cw::Assets::Root();
  if (!root.empty() && name.compare(0, root.size() + 1, root + "/") == 0) name.erase(0, root.size() + 1);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
  return name;
}
}  // namespace

std::string GameManager::MissingLevelText(const std::string& levelName, const std::string& path, bool unbuildable) const {
  if (levelName.empty()) {
    cw::Log::Error("level", "level " + std::to_string(currentLevel) + " has no name in the game controller's levelNames");
    return "Level " + std::to_string(currentLevel) + " has no level name to build.";
  }
  const std::string file = cw::Assets::Root() + "/" + path + ".json";
  // The first fault found in the definition, as --check-content names it; for a definition that loads
  // but cannot be built with the builder's templates, the fault may lie in one of those.
  const cw::ContentErrors::Entry* fault = FirstFaultIn(path + ".json");
  const bool own = fault != nullptr;
  if (!fault && unbuildable) {
    for (const auto& e : cw::ContentErrors::All()) {
      if (!e.warning) fault = &e;
    }
  }
  std::string why;
  if (fault) {
    // The screen shows the field and the fault (and another file by its content name); the log keeps
    // the full path for whoever mends it.
    why = (own ? "" : ContentName(fault->file) + ": ") + (fault->field.empty() ? "" : fault->field + ": ") + fault->message;
    cw::Log::Error("level", "\"" + levelName + "\" could not be loaded: " + fault->file + ": " +
                                (fault->field.empty() ? "" : fault->field + ": ") + fault->message);
  } else if (cw::Assets::KindOf(path).empty()) {
    why = "there is no level of that name.";
    cw::Log::Error("level", "\"" + levelName + "\" could not be loaded: there is no level definition at " + file);
  } else {
    why = "its definition cannot be used.";
    cw::Log::Error("level", "\"" + levelName + "\" could not be loaded: " + file + " is not a usable level definition");
  }
  return "Level \"" + levelName + "\" could not be loaded: " + why;
}


void GameManager::OnCreate() {
  cw::Assets::ReleaseUnused();
  cw::Time::SetVSync(false);
  cw::Time::SetTargetFrameRate(60);

  // The first game controller stays; a second one removes its whole object and does nothing more.
  if (!RegisterInstance()) return;
  if (levelNames.empty()) {
    cw::ContentErrors::Report(Owner()->name + ": GameManager", "levelNames",
                              "is empty: at least one level name is needed (only the tutorial level can be built)");
  }
}

bool GameManager::RegisterInstance() {
  const bool already = IsInstance();
  if (!GameState::RegisterInstance()) return false;
  if (!already) Listen();
  return true;
}

void GameManager::Listen() {
  // What the other parts announce moves the game on; they never call the controller themselves.
  cw::EventChannel<LevelBuildStarted>::Subscribe(this, [this](const LevelBuildStarted&) {
    gameStarted = false;
    if (CameraManager* rig = cameraManager.Get()) rig->ResetCamera();
    currentCoinsAmount = 0;
  });
  cw::EventChannel<RunnerDied>::Subscribe(this, [this](const RunnerDied&) {
    gameStarted = false;
    ShowLevelFail(kFailScreenDelay);
  });
  cw::EventChannel<EndSequenceStarted>::Subscribe(this, [this](const EndSequenceStarted&) {
    if (CameraManager* rig = cameraManager.Get()) rig->EndMultiplierView(EndSlide::kCameraTime);
  });
  cw::EventChannel<EndGesture>::Subscribe(this, [this](const EndGesture&) { ShowLevelComplete(kCompleteScreenDelay); });
  cw::EventChannel<VibrateSwitched>::Subscribe(this, [this](const VibrateSwitched& e) {
    vibrateOff = e.off;
    cw::SaveStore::Instance().SetBool(kVibrateOffKey, vibrateOff);
  });
  cw::EventChannel<GameStartRequested>::Subscribe(this, [this](const GameStartRequested&) { StartGame(); });
  cw::EventChannel<LevelRetryRequested>::Subscribe(this, [this](const LevelRetryRequested&) { ResetLevel(); });
  cw::EventChannel<NextLevelRequested>::Subscribe(this, [this](const NextLevelRequested&) { NextButton(); });
  cw::EventChannel<LevelRebuildRequested>::Subscribe(this,
                                                     [this](const LevelRebuildRequested&) { BuildCurrentLevelQuietly(); });
}

void GameManager::OnStart() {
  if (instance != this) return;
  cw::SaveStore& store = cw::SaveStore::Instance();

  currentLevel = store.GetInt(kLevelKey, 1);
  // Level numbers are never negative; a negative stored value can only be damage, so start afresh.
  if (currentLevel < 0) currentLevel = 1;
  if (overrideLevel) currentLevel = std::max(0, gameLevel);
  if (!playOnlyLevel.empty() && playOnlyNumber >= 0) currentLevel = playOnlyNumber;
  currentLevelActual = LevelPosition(currentLevel, static_cast<int32_t>(levelNames.size()));
  totalCoins = store.GetInt(kCoinsKey, 0);
  // A value of another type reads back as each default in turn; it is repaired like a missing key.
  const bool storedAsBool =
      store.HasKey(kVibrateOffKey) && store.GetBool(kVibrateOffKey, false) == store.GetBool(kVibrateOffKey, true);
  if (storedAsBool) {
    vibrateOff = store.GetBool(kVibrateOffKey, false);
  } else {
    vibrateOff = false;
    store.SetBool(kVibrateOffKey, false);
  }

  // One text far out of sight, so the first real one costs nothing to show.
  if (plusOnePrefab) plusOnePrefab->Instantiate(cw::Vec3(0.0f, -1000.0f, 0.0f), cw::kIdentity, nullptr);

  if (UIMainMenuCanvas* menu = MainMenu()) {
    menu->SwitchVibrate(vibrateOff);
  } else {
    cw::Haptics::SetEnabled(!vibrateOff);
  }
  CreateLevel(LevelNameForPosition(currentLevelActual));
}

int32_t GameManager::LevelPosition(int32_t level, int32_t nameCount) {
  if (level <= 0 || nameCount <= 0) return 0;
  if (level <= nameCount) return level;
  const int32_t rest = level % nameCount;
  return rest == 0 ? nameCount : rest;
}

std::string GameManager::LevelNameForPosition(int32_t position) const {
  if (!playOnlyLevel.empty()) return playOnlyLevel;
  if (position == 0) return tutorialLevelName;
  if (position < 0 || position > static_cast<int32_t>(levelNames.size())) return std::string();
  return levelNames[static_cast<size_t>(position - 1)];
}

std::string GameManager::LevelText(int32_t level) {
  char buf[16];
  std::snprintf(buf, sizeof buf, level < 0 ? "-%05ld" : "%05ld", std::labs(static_cast<long>(level)));
  return buf;
}

void GameManager::CreateLevel(const std::string& levelName) {
  // A build already under way is never cancelled; the request waits for the player's next move.
  if (LevelCreator* creator = levelCreator.Get(); creator && creator->IsBuilding()) {
    cw::EventChannel<LevelBuildBusy>::Publish({levelName});
    return;
  }

  cw::Tween::KillAll();
  SwitchTo(UIManager::CanvasName::MainMenuCanvas);
  UIMainMenuCanvas* menu = MainMenu();
  if (menu && menu->loadingScreen) menu->loadingScreen->SetActive(true);

  const std::string path = LevelDefiner::PathOf(levelName);
  bool unbuildable = false;
  std::shared_ptr<const LevelDefiner> definition = PrepareBuild(levelName, unbuildable);
  LevelCreator* creator = levelCreator.Get();

  // There is a next level to go on to while there is a builder and the list has not been tried through once.
  const bool goOn = !definition && creator && missingInARow < static_cast<int32_t>(levelNames.size());
  if (!definition) {
    const std::string text = MissingLevelText(levelName, path, unbuildable);
    if (menu) menu->ShowLoadingMessage(text + (goOn ? "\nThe next level follows in a moment." : "\nNo level in the list can be built."));
  } else if (menu) {
    menu->ShowLoadingMessage("");
  }
  if (!definition) {
    cw::EventChannel<LevelMissing>::Publish({levelName, path, currentLevel});
  }

  nextDefinition = nullptr;
  if (creator) creator->CreateLevel(definition);
  if (definition) {
    missingInARow = 0;
  } else if (goOn) {
    ++missingInARow;
    StartSequence(GoPastMissingLevel(levelName));
  }
}

cw::Sequence GameManager::GoPastMissingLevel(std::string missing) {
  co_await cw::Wait(kMissingLevelWait);
  while (levelCreator && levelCreator->IsBuilding()) co_await cw::Wait(0.1f);
  // The saved progress stays where it was: the next start tries the missing level again first.
  ++currentLevel;
  currentLevelActual = LevelPosition(currentLevel, static_cast<int32_t>(levelNames.size()));
  const std::string next = LevelNameForPosition(currentLevelActual);
  cw::EventChannel<LevelSkipped>::Publish({missing, next, currentLevel});
  CreateLevel(next);
}

std::shared_ptr<const LevelDefiner> GameManager::PrepareBuild(const std::string& levelName, bool& unbuildable) {
  // The rig rides under the old runner, which the builder destroys: take it out first.
  if (CameraManager* rig = cameraManager.Get()) rig->transform().SetParent(nullptr, true);
  std::shared_ptr<const LevelDefiner> definition;
  if (!levelName.empty()) definition = LevelDefiner::Find(levelName);
  LevelCreator* creator = levelCreator.Get();
  // A definition the builder's own templates cannot build (a road off the runner's ground) is missing too.
  unbuildable = definition && creator && !creator->CanBuild(*definition);
  if (unbuildable) definition = nullptr;
  return definition;
}

void GameManager::BuildCurrentLevelQuietly() {
  LevelCreator* creator = levelCreator.Get();
  // A build already under way is not interrupted.
  if (!creator || creator->IsBuilding()) return;
  bool unbuildable = false;
  creator->CreateLevel(PrepareBuild(LevelNameForPosition(currentLevelActual), unbuildable));
}

void GameManager::StartGame() {
  if (instance != this) return;
  // Nothing to start while a level is being built or when none could be built.
  PlayerScript* runner = playerScript.Get();
  if (!runner || (levelCreator && levelCreator->IsBuilding())) return;

  UIMainMenuCanvas* menu = MainMenu();
  if (menu && menu->slideToStart) menu->slideToStart->SetActive(false);
  UIInGameCanvas* inGame = InGame();
  if (inGame) inGame->ResetCanvas();
  SwitchTo(UIManager::CanvasName::InGameCanvas);
  if (inGame) {
    if (hideInGameUI) {
      inGame->ShowScore(false);
    } else {
      inGame->ActivateProgressBar(currentLevel);
    }
  }

  gameStarted = true;
  currentScore = 0;
  progressbarOffset = runner->distanceTravelled;
  runner->StartRunning();

  cw::EventChannel<GameStarted>::Publish({LevelText(currentLevel)});
}

void GameManager::ResetLevel() { CreateLevel(LevelNameForPosition(currentLevelActual)); }

void GameManager::NextButton() { CreateLevel(LevelNameForPosition(currentLevelActual)); }

void GameManager::ShowLevelFail(float delay) {
  Invoke("ShowLevelFailDelayed", delay);
  cw::EventChannel<LevelFinished>::Publish({false, static_cast<float>(currentScore), LevelText(currentLevel)});
}

void GameManager::ShowLevelFailDelayed() { SwitchTo(UIManager::CanvasName::LevelFailCanvas); }

void GameManager::ShowLevelComplete(float delay) {
  // Reported before the level number moves on: the event names the level just completed.
  cw::EventChannel<LevelFinished>::Publish({true, static_cast<float>(currentScore), LevelText(currentLevel)});
  StartSequence(ShowLevelCompleteDelayed(delay));
}

cw::Sequence GameManager::ShowLevelCompleteDelayed(float delay) {
  const int32_t completed = currentLevel;
  IncrementLevel();
  co_await cw::Wait(delay);
  if (UILevelCompleteCanvas* complete = Complete()) {
    if (complete->levelNumberLabel) complete->levelNumberLabel->SetText("Level " + std::to_string(completed));
    if (complete->scoreAmountLabel) complete->scoreAmountLabel->SetText(std::to_string(currentScore));
  }
  SwitchTo(UIManager::CanvasName::LevelCompleteCanvas);
  co_await cw::Wait(0.25f);
  if (UILevelCompleteCanvas* complete = Complete()) complete->IncrementScoreWithMultiplier(endMultiplier);
  // The next level's definition (and the track it names) is read now, in a frame of its own while the
  // player looks at the result, not in the frame the next button takes the old level down.
  co_await cw::NextFrame();
  const std::string next = LevelNameForPosition(currentLevelActual);
  if (!next.empty()) nextDefinition = LevelDefiner::Find(next);
}

void GameManager::IncrementLevel() {
  // A level played on its own is played again, and the saved progress stays where it was.
  if (!playOnlyLevel.empty()) return;
  // A saved counter at the top of its range stays there: the level after it is still a level.
  if (currentLevel < std::numeric_limits<int32_t>::max()) ++currentLevel;
  currentLevelActual = LevelPosition(currentLevel, static_cast<int32_t>(levelNames.size()));
  cw::SaveStore::Instance().SetInt(kLevelKey, currentLevel);
}

void GameManager::AddScore(int32_t amount) {
  // A score at the edge of its range stays there: one more point never wraps it round to a negative.
  const int64_t sum = static_cast<int64_t>(currentScore) + amount;
  currentScore = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
  if (UIInGameCanvas* inGame = InGame()) inGame->UpdateScore(currentScore);
  cw::EventChannel<ScoreEarned>::Publish({amount, currentScore});
}

void GameManager::Pay(const ScorePayment& payment) {
  AddScore(payment.amount);
  cw::SceneObject* text = SpawnPlusOne(payment.at);
  auto* plus = text ? text->GetComponent<PlusOneScript>() : nullptr;
  if (!plus) return;
  if (payment.amount != 1) {
    plus->amount = payment.amount;
    plus->UpdateText(false);
  }
  if (payment.maxFontSize > 0.0f) plus->SetFontMaxSize(payment.maxFontSize);
}

void GameManager::OnUpdate() {
  if (instance != this || !gameStarted) return;
  UIInGameCanvas* inGame = InGame();
  if (!inGame) return;
  cw::SceneObject* bar = inGame->progressBarObject.Get();
  // The bar's own flag decides; its parents are not consulted.
  if (!bar || !bar->ActiveSelf()) return;
  PlayerScript* runner = playerScript.Get();
  if (!runner) return;
  cw::PathHolder* path = runner->myPath.Get();
  if (!path) return;

  const float d = runner->distanceTravelled;
  const float o = progressbarOffset;
  const float span = path->Length() - o;
  // A start at (or past) the path's end leaves no span to fill: the bar reads full.
  const float fill = span > 1e-6f ? std::clamp((d - o) / span, 0.0f, 1.0f) : 1.0f;
  inGame->UpdateProgressBar(fill);
}

void GameManager::VibrateMainfest() { cw::Haptics::Vibrate(); }

cw::SceneObject* GameManager::SpawnPlusOne(cw::Vec3 at) const {
  if (!plusOnePrefab) return nullptr;
  cw::SceneObject* text = plusOnePrefab->Instantiate(cw::Vec3(at.x, 4.0f, at.z), cw::kIdentity, Owner());
  if (auto* plus = text ? text->GetComponent<PlusOneScript>() : nullptr) {
    plus->faceRig = cameraManager ? cameraManager->Owner() : nullptr;
  }
  return text;
}

void GameManager::Reflect(cw::TypeBuilder<GameManager>& t) {
  t.Field("overrideLevel", &GameManager::overrideLevel)
      .Field("overrideLevelColor", &GameManager::overrideLevelColor)
      .Field("hideInGameUI", &GameManager::hideInGameUI)
      .Field("gameLevel", &GameManager::gameLevel)
      .Field("tutorialLevelName", &GameManager::tutorialLevelName)
      .Field("levelNames", &GameManager::levelNames)
      .Field("levelCreator", &GameManager::levelCreator)
      .Field("cameraManager", &GameManager::cameraManager)
      .Field("groundMaterial", &GameManager::groundMaterial)
      .Field("plusOnePrefab", &GameManager::plusOnePrefab)
      .Field("moveSpeed", &GameManager::moveSpeed)
      // Run-time state: the scene dump shows where the game stands, content cannot set it.
      .State("currentLevel", &GameManager::currentLevel)
      .State("currentLevelActual", &GameManager::currentLevelActual)
      .State("vibrateOff", &GameManager::vibrateOff)
      .State("playerScript", &GameManager::playerScript)
      .State("currentCoinsAmount", &GameManager::currentCoinsAmount)
      .State("totalCoins", &GameManager::totalCoins)
      .State("currentScore", &GameManager::currentScore)
      .State("gameStarted", &GameManager::gameStarted)
      .State("progressbarOffset", &GameManager::progressbarOffset)
      .State("endPlatform", &GameManager::endPlatform)
      .State("endMultiplier", &GameManager::endMultiplier)
      .Method("StartGame", &GameManager::StartGame)
      .Method("ResetLevel", &GameManager::ResetLevel)
      .Method("NextButton", &GameManager::NextButton)
      .Method("ShowLevelFailDelayed", &GameManager::ShowLevelFailDelayed)
      .Method("IncrementLevel", &GameManager::IncrementLevel)
      .Method("VibrateMainfest", &GameManager::VibrateMainfest);
}

CW_REGISTER_COMPONENT(GameManager)
