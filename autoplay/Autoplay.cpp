/*
 * Plays through one finger, deciding at the end of each frame. OnEndOfFrame refreshes the view of
 * the scene, then takes one of two paths: outside play, LookAtScreens picks an element and Tap
 * presses it; in play, Steer turns the plan's aim into finger pixels. Both end in Finger::Step,
 * called at most once a frame, so a lift and the next touch fall in different frames. Presses and
 * regrips span several frames, so their progress is kept in members.
 */
#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Screen.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "level/LevelCreator.h"
#include "runner/PlayerScript.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"
#include "ui/UIStartControl.h"

namespace cw::autoplay {

namespace {

constexpr float kOpaque = 0.99f;       // a screen element this opaque is fully shown
constexpr float kSafeMargin = 0.08f;   // share of the screen the steering finger keeps from each edge
const Vec2 kGrip{0.5f, 0.3f};          // where the finger takes hold again, as shares of the screen

// An object counts as under itself. A null ancestor matches nothing, so a canvas that is missing
// rules out no button.
bool Under(const SceneObject* o, const SceneObject* ancestor) {
  for (; o; o = o->Parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

const SceneObject* CanvasObject(const Component* c) { return c ? c->Owner() : nullptr; }

}  // namespace

// finger_ keeps a reference to its limits, so it is given the member and not the parameter.
// limits_ must stay declared before finger_.
Autoplay::Autoplay(const HumanLimits& limits, uint64_t seed) : limits_(limits), finger_(limits_), plan_(limits_, seed) {
  Trace::Write("autoplay", {{"skill", limits_.name},
                            {"reaction", limits_.reactionSeconds},
                            {"fingerWidthsPerSecond", limits_.fingerWidthsPerSecond}});
}

// Adds an entry only when the thing changes: A, A, B, A gives three entries. An id of 0 means
// nothing was answered.
void Autoplay::Note(int32_t thing, double seen) {
  if (thing == 0 || thing == lastThing_) return;
  lastThing_ = thing;
  reactions_.push_back({thing, seen, Time::unscaledTime()});
}

std::optional<Autoplay::ScreenTarget> Autoplay::LookAtScreens() {
  World* world = World::Current();
  UiSystem* ui = world ? world->GetSystem<UiSystem>() : nullptr;
  if (!ui) return std::nullopt;
  GameManager* gm = GameManager::instance;
  const bool building = gm && gm->levelCreator && gm->levelCreator->IsBuilding();
  const UIManager* screens = UIManager::instance;
  const SceneObject* menu = screens ? CanvasObject(screens->uIMainMenuCanvas.Get()) : nullptr;
  const SceneObject* inGame = screens ? CanvasObject(screens->uIInGameCanvas.Get()) : nullptr;

  const double now = Time::unscaledTime();
  std::unordered_map<int32_t, double> stillSeen;
  std::optional<ScreenTarget> best;
  double bestSeen = 0.0;
  for (const UiSystem::Element& e : ui->Layout(Screen::Width(), Screen::Height())) {
    if (!e.object || e.alpha < kOpaque || !e.interactable) continue;
    const bool isStart = e.object->GetComponent<UIStartControl>() != nullptr;
    const Button* button = e.object->GetComponent<Button>();
    if (!isStart && !button) continue;
    // The start prompt counts only when a level has been built and not yet started.
    if (isStart && (building || !gm || gm->gameStarted)) continue;
    // The menu's own buttons (settings) and the in-game screen's are not the way on.
    if (button && (Under(e.object, menu) || Under(e.object, inGame))) continue;
    if (button && !ui->CanPress(*button)) continue;
    const Vec2 centre = e.toPixels.Apply((e.rect.min + e.rect.max) * 0.5f);
    // Only what is on top under the finger can be touched.
    if (ui->HitTest(centre) != e.object) continue;
    const int32_t id = e.object->InstanceId();
    const auto it = screenSeen_.find(id);
    // An element keeps the time it was first seen for as long as it passes the tests above in
    // every look.
    const double seen = it == screenSeen_.end() ? now : it->second;
    stillSeen[id] = seen;
    // The small slack keeps rounding in the time difference from costing an extra frame.
    if (now - seen + 1e-6 < limits_.reactionSeconds) continue;
    // The element seen longest wins; on a tie the earlier one in the layout stays.
    if (!best || seen < bestSeen) {
      best = ScreenTarget{centre, id, isStart};
      bestSeen = seen;
    }
  }
  // Elements that did not pass this time are forgotten, so one that was covered or faded must wait
  // out the full reaction time again.
  screenSeen_ = std::move(stillSeen);
  if (best) Note(best->id, bestSeen);
  return best;
}

void Autoplay::Tap(const ScreenTarget& target, float dt, int w, int h) {
  if (finger_.IsDown() && tapping_ != target.id) {
    finger_.Step(finger_.Position(), false, dt, w, h);  // lift first, wherever it was
    return;
  }
  if (!finger_.IsDown()) {
    tapping_ = target.id;
    // Step puts the finger down only on arrival, which may take several frames, so the press is
    // timed from the frame in which IsDown turns true.
    finger_.Step(target.pixel, true, dt, w, h);
    if (finger_.IsDown()) downSince_ = Time::unscaledTime();
    return;
  }
  // Down on it: a button is pressed when the finger comes up; the start prompt keeps the finger.
  if (!target.start && Time::unscaledTime() - downSince_ + 1e-6 >= limits_.tapSeconds) {
    finger_.Step(finger_.Position(), false, dt, w, h);
    // If the element is still there next frame, the finger is up and a new tap on it begins.
    tapping_ = 0;
  }
}

void Autoplay::OnEndOfFrame() {
  // The floors on time and screen size keep later divisions by the width and the per-frame limits
  // away from zero.
  const float dt = std::max(Time::unscaledDeltaTime(), 1e-4f);
  const int w = std::max(Screen::Width(), 1), h = std::max(Screen::Height(), 1);
  if (Time::frameCount() <= 1) finger_.Place(Vec2(kGrip.x * w, kGrip.y * h));
  // Update comes first because the runner may be asked for only when it reports a level.
  const bool haveLevel = view_.Update(Time::unscaledTime());
  GameManager* gm = GameManager::instance;
  InputController* hand = view_.Hand();
  const bool playing = haveLevel && gm && gm->gameStarted && !view_.Runner()->isDead && hand && !hand->locked;

  // Traced once per death: wasDead_ is brought up to date just after this test.
  if (haveLevel && view_.Runner()->isDead && !wasDead_) {
    Trace::Write("autoplay_lost", {{"distance", view_.Runner()->distanceTravelled}});
  }
  wasDead_ = haveLevel && view_.Runner()->isDead;

  if (!playing) {
    if (std::optional<ScreenTarget> target = LookAtScreens()) {
      Tap(*target, dt, w, h);
      return;
    }
    // Nothing to press: the finger rests off the glass.
    tapping_ = 0;
    if (finger_.IsDown()) finger_.Step(finger_.Position(), false, dt, w, h);
    return;
  }
  // A finger still down from the start prompt goes on steering. With no tap remembered, the next
  // screen's element makes Tap lift it first.
  tapping_ = 0;
  if (!haveLevel) return;
  Steer(dt, w, h);
}

void Autoplay::Steer(float dt, int w, int h) {
  InputController& hand = *view_.Hand();
  const Vec2 grip(kGrip.x * w, kGrip.y * h);

  // A regrip takes at least two frames: one lifts, the later ones travel to the new point until
  // the finger is down, and only then is the flag cleared.
  if (regrip_) {
    if (finger_.IsDown()) {
      finger_.Step(finger_.Position(), false, dt, w, h);
      return;
    }
    const Vec2 to = regripInPlace_ ? finger_.Position() : grip;
    finger_.Step(to, true, dt, w, h);
    if (finger_.IsDown()) regrip_ = false;
    return;
  }
  if (!finger_.IsDown()) {
    finger_.Step(grip, true, dt, w, h);
    return;
  }

  // A hand that does not follow the finger (it missed the touch going down) is taken hold of again.
  idleFrames_ = hand.isIdle ? idleFrames_ + 1 : 0;
  // The third idle frame in a row triggers the regrip; a single frame in which the hand moves
  // starts the count again.
  if (idleFrames_ > 2) {
    idleFrames_ = 0;
    regrip_ = true;
    regripInPlace_ = true;
    finger_.Step(finger_.Position(), false, dt, w, h);
    return;
  }

  const Aim aim = plan_.Next(view_);
  if (aim.reactingTo != 0) Note(aim.reactingTo, view_.FirstSeen(aim.reactingTo));
  // Only a change of task is traced, not every frame spent on it.
  if (aim.reactingTo != 0 && aim.reactingTo != lastTask_) {
    lastTask_ = aim.reactingTo;
    for (const SeenItem& item : view_.Items()) {
      if (item.object->InstanceId() == aim.reactingTo) {
        Trace::Write("autoplay_task", {{"role", RoleName(item.role)}, {"item", item.object->name}, {"ahead", item.ahead}});
      }
    }
  }
  if (aim.letGo) {
    regrip_ = true;
    regripInPlace_ = true;
    finger_.Step(finger_.Position(), false, dt, w, h);
    return;
  }

  const Vec3 at = hand.transform().LocalPosition();
  // One frame's step is held to the smaller of the hand's own clamp and the aim's speed times dt.
  const float dx = std::clamp(aim.target.x - at.x, -std::min(hand.xMaxMoveClamp, aim.maxSpeedX * dt),
                              std::min(hand.xMaxMoveClamp, aim.maxSpeedX * dt));
  const float dz = std::clamp(aim.target.y - at.z, -std::min(hand.zMaxMoveClamp, aim.maxSpeedZ * dt),
                              std::min(hand.zMaxMoveClamp, aim.maxSpeedZ * dt));
  // Hand units per pixel. With no slideFactor and a 1200 pixel wide screen this is 0.05, so a dx
  // of 0.5 asks for 10 pixels; with a zFactor of 2 a dz of 0.5 asks for 5.
  const float perPixel = hand.slideFactor > 0.0f ? hand.slideFactor : 60.0f / static_cast<float>(w);
  const float zFactor = hand.zMoveMultiplier != 0.0f ? hand.zMoveMultiplier : 1.0f;
  const Vec2 want = finger_.Position() + Vec2(dx / perPixel, dz / (perPixel * zFactor));
  // On a screen 1000 pixels wide, x must stay between 80 and 920.
  const bool inside = want.x >= kSafeMargin * w && want.x <= (1.0f - kSafeMargin) * w &&
                      want.y >= kSafeMargin * h && want.y <= (1.0f - kSafeMargin) * h;
  if (!inside) {
    // Near the edge of the glass: lift and take hold again in the middle.
    regrip_ = true;
    regripInPlace_ = false;
    finger_.Step(finger_.Position(), false, dt, w, h);
    return;
  }
  // Step may cover only part of the way; the rest is worked out afresh next frame from where the
  // hand then is.
  finger_.Step(want, true, dt, w, h);
}

}  // namespace cw::autoplay
