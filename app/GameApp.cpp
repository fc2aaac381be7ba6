/*
 * Opens the services a run needs, builds the world and its display, drives the frame loop and
 * closes everything again. Once the world exists, set-up steps run only while exitCode is still 0,
 * so a failure skips the rest but still reaches the Close calls at the end. A turn of the loop
 * pumps window events, feeds scripted input, picks the time step, runs the world through
 * PauseController, presents, and then tests whether the run is over. A stop signal merely sets a
 * flag that the loop reads, so an interrupted run shuts down the same way.
 */
#include "app/GameApp.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/FrameStatsLog.h"
#include "app/InputScript.h"
#include "app/PauseController.h"
#include "app/WindowIcon.h"
#include "app/WindowPlacement.h"
#include "autoplay/Autoplay.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Audio.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SaveStore.h"
#include "engine/platform/Window.h"
#include "engine/ui/UiSystem.h"
#include "engine/render/AppDisplay.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "level/LevelDefiner.h"

#ifndef CW_SOURCE_DIR
#define CW_SOURCE_DIR "."
#endif

namespace cw {

namespace {

// A signal handler can portably do little more than set a flag of this type, so the leaving is
// done by the loop.
volatile std::sig_atomic_t stopRequested = 0;
constexpr int kIconSize = 64;
void OnStopSignal(int) { stopRequested = 1; }

bool WriteSceneDump(const std::string& path, World& world) {
  std::ofstream out(path);
  if (!out) {
    Log::Error("--dump-scene", "cannot write \"" + path + "\"");
    return false;
  }
  out << DumpScene(world.GetScene()).dump(1) << "\n";
  return static_cast<bool>(out);
}

// Points the game controller at the level --level names. Returns a message when there is no such level.
std::string ChooseLevel(const std::string& wanted, const std::string& contentDir) {
  // Call this after the scene has been instantiated, since the level is set on the live
  // GameManager.
  GameManager* gm = GameManager::instance;
  if (!gm) return "the scene has no game controller to build levels with";
  const int32_t count = static_cast<int32_t>(gm->levelNames.size());
  std::string name = wanted;
  // Stays -1 for a level that has a definition file but is neither the tutorial nor in levelNames;
  // such a level can still be played by name.
  int32_t number = -1;
  const bool isNumber = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
  if (isNumber) {
    // Nine digits reach at most 999999999, which fits an int32_t, so stoi cannot throw on what
    // gets past this test.
    if (wanted.size() > 9) return "no level number " + wanted;
    number = std::stoi(wanted);
    name = gm->LevelNameForPosition(GameManager::LevelPosition(number, count));
    if (name.empty()) return wanted + ": the level list has no name for that number";
  } else if (wanted == gm->tutorialLevelName) {
    number = 0;
  } else {
    for (int32_t i = 0; i < count; ++i) {
      // Number 0 is the tutorial, so levelNames[0] is level 1. The loop runs on after a match, so
      // a name listed twice gets its later number.
      if (gm->levelNames[static_cast<size_t>(i)] == wanted) number = i + 1;
    }
  }
  const std::string file = contentDir + "/Levels/" + name + ".json";
  std::error_code ec;
  // Tested before Find so that a missing file and an unusable one give different messages.
  if (!std::filesystem::is_regular_file(file, ec)) return wanted + ": no level definition " + file;
  if (!LevelDefiner::Find(name)) return wanted + ": " + file + " is not a usable level definition";
  gm->playOnlyLevel = name;
  gm->playOnlyNumber = number;
  return "";
}

}  // namespace

// A requested folder is returned untested; RunGame checks that it exists. Looking for
// content/Scenes keeps some other folder named content in the working directory from being picked.
std::string ResolveContentDir(const std::string& requested) {
  if (!requested.empty()) return requested;
  std::error_code ec;
  if (std::filesystem::is_directory("content/Scenes", ec)) return "content";
  return std::string(CW_SOURCE_DIR) + "/content";
}

// Returns 0 for a good run, 2 when --level names a level that cannot be played, and 1 for the
// other failures.
int RunGame(const AppOptions& o) {
  std::string contentDir = ResolveContentDir(o.contentDir);
  std::error_code ec;
  if (!std::filesystem::is_directory(contentDir, ec)) {
    Log::Error("", "the content folder \"" + contentDir + "\" does not exist (see --content)");
    return 1;
  }
  Assets::SetRoot(contentDir);

  const uint64_t seed =
      o.seed ? *o.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::Seed(seed);
  // Returning directly is fine up to here, because the stores closed at the end of the function
  // are not open yet.
  if (!o.tracePath.empty() && !Trace::Open(o.tracePath)) return 1;

  std::filesystem::path dataDir = DataDir::Resolve(o.dataDir);
  SaveStore::Open(dataDir);
  Analytics::Open(dataDir);

  // The block below ends before the Close calls, so the display and then the world are destroyed
  // while audio, the save store and the trace are still open.
  int exitCode = 0;
  {
    World world;  // declared before the display, which must go first
    Input::Reset();  // nothing held over from an earlier run in this process
    world.AddSystem(std::make_unique<Input>());
    world.AddSystem(std::make_unique<UiSystem>());
    if (o.autoplay) world.AddSystem(std::make_unique<autoplay::Autoplay>(*autoplay::HumanLimits::Named(*o.autoplay), seed));
    std::unique_ptr<AppDisplay> display;
    {
      std::string error;
      // A copy, so that Restore leaves o.display as the command line gave it; the headless and
      // offscreen tests further down read that one.
      DisplayOptions shown = o.display;
      WindowPlacement::Restore(shown, SaveStore::Instance());
      display = AppDisplay::Open(shown, world, &error);
      if (display && display->GetWindow()) display->GetWindow()->SetIcon(MakeWindowIcon(kIconSize), kIconSize);
      if (!display) {
        Log::Error("display", error + " (use --headless to run without a display)");
        exitCode = 1;
      }
    }

    // Sound is for a player at a window: headless and offscreen runs only trace what would play.
    if (exitCode == 0) Audio::Open(!o.display.headless && !o.display.offscreen);

    InputScript script;
    if (exitCode == 0 && !o.inputScript.empty()) {
      std::string error;
      if (!script.Load(o.inputScript, &error)) {
        Log::Error("--input", error);
        exitCode = 1;
      }
    }

    FrameStatsLog frameStats;
    if (exitCode == 0 && !o.frameStatsPath.empty()) {
      std::string error;
      if (!frameStats.Open(o.frameStatsPath, &error)) {
        Log::Error("--frame-stats", error);
        exitCode = 1;
      }
    }

    std::shared_ptr<SceneAsset> scene;
    if (exitCode == 0) {
      scene = Assets::Load<SceneAsset>(o.scene);
      if (!scene) {
        Log::Error("", "the scene \"" + o.scene + "\" could not be loaded from " + contentDir);
        exitCode = 1;
      }
    }

    if (exitCode == 0) {
      scene->Instantiate();
      if (!o.level.empty()) {
        const std::string problem = ChooseLevel(o.level, contentDir);
        if (!problem.empty()) {
          Log::Error("--level", problem);
          exitCode = 2;
        }
      }
    }
    if (exitCode == 0) {
      // A run without --seed is traced with -1 rather than with the clock value that seeded it.
      Trace::Write("run_started", {{"scene", o.scene}, {"seed", o.seed ? static_cast<int64_t>(*o.seed) : -1}});
      std::signal(SIGINT, OnStopSignal);
      std::signal(SIGTERM, OnStopSignal);

      // A run in the same process (tests) starts with no finger left down by the one before.
      Input::Reset();
      AppFocus::Reset();
      PauseController pause;
      bool dumped = false;
      using Clock = std::chrono::steady_clock;
      auto last = Clock::now();
      auto nextFrame = last;
      while (!stopRequested) {
        frameStats.Begin();
        if (display && !display->PumpEvents()) break;
        {
          std::string error;
          // Fed before the world runs, so events already due are delivered ahead of this frame's
          // update.
          if (!script.Feed(Time::unscaledTime(), &error)) {
            Log::Error("--input", error);
            exitCode = 1;
            break;
          }
        }
        float dt;
        if (o.fixedDt) {
          dt = *o.fixedDt;
        } else {
          auto now = Clock::now();
          dt = std::chrono::duration<float>(now - last).count();
          last = now;
          // The first measured step would span only the few instructions since last was set, so it
          // is replaced by a sixtieth of a second, as is a step of zero.
          if (Time::frameCount() == 0 || dt <= 0.0f) dt = 1.0f / 60.0f;
        }
        pause.RunFrame(world, dt);
        frameStats.PresentBegins();
        if (display) display->Present();
        frameStats.End(world.Stats());

        // The 1e-9 absorbs rounding in summed steps, so a time of 0.9999999999 counts as 1. This
        // compares scaled game time, whereas --seconds below uses unscaled time. dumped is set
        // even if writing fails, so the dump is not tried again every frame.
        if (!dumped && !o.dumpScenePath.empty() && o.dumpSceneAt && Time::time() + 1e-9 >= *o.dumpSceneAt) {
          if (!WriteSceneDump(o.dumpScenePath, world)) exitCode = 1;
          dumped = true;
        }
        if (display && display->Finished()) {
          if (!display->ScreenshotError().empty()) {
            Log::Error("screenshot", display->ScreenshotError());
            exitCode = 1;
          }
          break;
        }
        if (o.frames && Time::frameCount() >= *o.frames) break;
        if (o.seconds && Time::unscaledTime() + 1e-9 >= *o.seconds) break;

        // Real-time runs keep to the game's frame rate when vertical sync does not pace them; fixed-step
        // runs nobody watches (offscreen, headless) go as fast as the frames are made.
        bool windowed = display && !display->Headless();
        // A --fixed-dt run in a visible window is still paced, so it can be watched; a run without
        // --fixed-dt is paced even when headless.
        if (!o.fixedDt || (windowed && !o.display.offscreen)) {
          int fps = Time::TargetFrameRate();
          if (fps > 0 && !(windowed && Time::VSync())) {
            // The deadline moves on from the previous deadline and not from now, so a sleep that
            // overshoots shortens the next wait instead of adding up. At 60 fps deadlines lie
            // about 16.7 ms apart.
            nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            auto now = Clock::now();
            if (nextFrame > now) std::this_thread::sleep_until(nextFrame);
            else nextFrame = now;  // running late: do not try to catch up
          }
        }
      }
      // Covers a dump with no time given and also one whose time the run ended before reaching.
      if (!dumped && !o.dumpScenePath.empty()) {
        if (!WriteSceneDump(o.dumpScenePath, world)) exitCode = 1;
      }
      // Offscreen runs are left out so that they do not overwrite the placement the player's own
      // window was left in. This has to come before SaveStore::Close.
      if (display && display->GetWindow() && !o.display.offscreen) {
        const Window::Placement p = display->GetWindow()->GetPlacement();
        WindowPlacement::Save({p.width, p.height, p.x, p.y, p.fullscreen}, SaveStore::Instance());
      }
      Trace::Write("run_ended", {{"frames", Time::frameCount()}});
    }
  }
  Audio::Close();
  Haptics::Shutdown();  // closes the device and starts the next run's vibrations afresh
  Analytics::Close();
  SaveStore::Close();
  Trace::Close();
  return exitCode;
}

}  // namespace cw
