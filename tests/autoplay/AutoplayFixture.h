// The shipped scene played by the autoplay in-process, the way `clearway --autoplay` plays it: input,
// the interface and the autoplay as engine systems, fixed frames (or with no autoplay, for a test that
// touches the screen itself). The fixture watches every frame's touch
// and when each item first came into the camera's view, on its own account, so tests can hold the
// autoplay to its limits.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "autoplay/Autoplay.h"
#include "autoplay/HumanLimits.h"
#include "tests/support/GameServices.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SaveStore.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/UiSystem.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "runner/PlayerScript.h"
#include "tests/game/TraceEvents.h"
#include "tests/support/ScratchDir.h"

namespace autoplaytest {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 540;
constexpr int kHeight = 960;

// One frame's touch as the game saw it.
struct SeenTouch {
  int64_t frame = 0;
  double time = 0.0;
  cw::TouchPhase phase = cw::TouchPhase::Began;
  cw::Vec2 position{0.0f};
};

class AutoplayRun {
 public:
  AutoplayRun(const std::string& contentDir, const cw::autoplay::HumanLimits& limits, uint64_t seed) {
    Open(contentDir, seed);
    autoplay = world->AddSystem(std::make_unique<cw::autoplay::Autoplay>(limits, seed));
  }
  // The same scene with no player in it: the test's own touches (cw::Input's queue) are all the input.
  AutoplayRun(const std::string& contentDir, uint64_t seed) { Open(contentDir, seed); }
  ~AutoplayRun() {
    world.reset();
    cw::Input::Reset();
    cw::test::CloseGameServices();
  }

  // The start-up scene with only `level` to play (as --level does), or false when it did not load.
  bool Load(const std::string& level, const std::string& scene = "Scenes/Main") {
    auto asset = cw::Assets::Load<cw::SceneAsset>(scene);
    if (!asset) return false;
    asset->Instantiate();
    game = GameManager::instance;
    if (!game) return false;
    game->playOnlyLevel = level;
    return true;
  }

  void Frame() {
    world->Frame(kDt);
    const double now = cw::Time::unscaledTime();
    if (cw::Input::TouchCount() > 0) {
      const cw::Touch t = cw::Input::GetTouch(0);
      if (t.phase != cw::TouchPhase::Stationary) touches.push_back({cw::Time::frameCount(), now, t.phase, t.position});
    }
    WatchItems(now);
  }

  // Frames until `done` or `seconds`; true when done held.
  template <class Done>
  bool RunUntil(float seconds, Done done) {
    for (int i = 0, n = static_cast<int>(seconds / kDt); i < n; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  std::vector<nlohmann::json> Events(const std::string& name) const { return gametest::TraceEvents(tracePath, name); }
  bool Completed() const {
    for (const auto& e : Events("game_finished")) {
      if (e.value("completed", false)) return true;
    }
    return false;
  }
  bool Finished() const { return !Events("game_finished").empty(); }

  // When each item under the game controller was first on screen, judged from its drawn parts: any
  // renderer in front of the camera and inside the window.
  void WatchItems(double now) {
    if (!game || !game->cameraManager) return;
    cw::Camera* cam = game->cameraManager->TheCam();
    if (!cam) return;
    for (cw::SceneObject* item : game->Owner()->Children()) {
      const int32_t id = item->InstanceId();
      if (firstOnScreen.count(id)) continue;
      std::vector<cw::Vec3> points{item->transform.Position()};
      for (cw::MeshRenderer* r : item->GetComponentsInChildren<cw::MeshRenderer>()) {
        points.push_back(r->Owner()->transform.Position());
      }
      for (const cw::Vec3& p : points) {
        const cw::Vec3 s = cam->WorldToScreenPoint(p, kWidth, kHeight);
        if (s.z > 0.0f && s.x >= 0 && s.x <= kWidth && s.y >= 0 && s.y <= kHeight) {
          firstOnScreen[id] = now;
          break;
        }
      }
    }
  }

  void Open(const std::string& contentDir, uint64_t seed) {
    tracePath = cw::test::OpenGameServices(contentDir, scratch.path, seed);
    cw::Screen::SetSize(kWidth, kHeight);
    cw::Input::Reset();
    world = std::make_unique<cw::World>();
    world->AddSystem(std::make_unique<cw::Input>());
    world->AddSystem(std::make_unique<cw::UiSystem>());
  }

  cw::test::ScratchDir scratch;
  std::string tracePath;
  std::unique_ptr<cw::World> world;
  cw::autoplay::Autoplay* autoplay = nullptr;
  GameManager* game = nullptr;
  std::vector<SeenTouch> touches;
  std::unordered_map<int32_t, double> firstOnScreen;
};

}  // namespace autoplaytest
