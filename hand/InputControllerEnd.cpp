// The end sequence of the hand: clench, a short half-speed moment, the launch of the runner down the
// end platform through the multiplier walls for a distance set by the side bar, the dance, the final
// gesture and the level complete screen.
#include <array>
#include <string>

#include "end/EndPlatform.h"
#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"  // CameraManager.h reads its camera through a Ref
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "end/EndSlide.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UIManager.h"

namespace {

// The half-speed moment must never outlive the sequence: if the hand goes (a level rebuilt mid-way),
// the clock returns to normal speed with it.
class HalfSpeedMoment {
 public:
  HalfSpeedMoment() { cw::Time::SetTimeScale(EndSlide::kSlowTimeScale); }
  ~HalfSpeedMoment() { End(); }
  void End() {
    if (active) cw::Time::SetTimeScale(1.0f);
    active = false;
  }

 private:
  bool active = true;
};

const cw::Object* TweenKey(const cw::SceneObject* o) { return o; }

UIInGameCanvas* InGameCanvas() {
  return UIManager::instance ? UIManager::instance->uIInGameCanvas.Get() : nullptr;
}

}  // namespace

void InputController::StartEndVasesRoutine() { StartSequence(EndVasesRoutine()); }

cw::Sequence InputController::EndVasesRoutine() {
  cw::Ref<PlayerScript> runner = playerScript;
  cw::SceneObject* hand = Owner();  // this component's own object: it outlives the sequence

  // 1. Clench and shake while the clock runs at half speed.
  if (UIInGameCanvas* ui = InGameCanvas()) ui->ShowScore(false);
  HalfSpeedMoment halfSpeed;
  if (runner) runner->AdjustSpeed(0.0f, 1.0f);
  locked = true;
  cw::Tween::Kill(TweenKey(hand));
  cw::EventChannel<EndSequenceStarted>::Publish({});
  SetSpecialAnim("Fist", cw::Vec3(0.0f), true, EndSlide::kClenchTime);
  cw::Tween::LocalMove(hand, EndSlide::kClenchPosition, EndSlide::kClenchTime);
  if (rotateObject) {
    cw::Tween::ShakeLocalPosition(rotateObject.Get(), EndSlide::kClenchTime, 0.25f, 100, 10.0f, false, true);
  }
  co_await cw::Wait(EndSlide::kClenchWait);

  // 2. Smoke, normal speed again, the side bar goes.
  if (smokePuff) smokePuff->SetActive(true);
  halfSpeed.End();
  if (UIInGameCanvas* ui = InGameCanvas(); ui && ui->sideBarObject) ui->sideBarObject->SetActive(false);
  co_await cw::Wait(EndSlide::kLaunchWait);

  // 3. Launch the runner down the platform; the hand he carries breaks the walls on the way.
  if (!runner) co_return;
  cw::SceneObject* runnerObject = runner->Owner();
  if (GameState::instance && GameState::instance->endPlatform) {
    runnerObject->transform.SetParent(GameState::instance->endPlatform->Owner(), true);
  }
  float bobFrom = hand->transform.LocalPosition().y;
  cw::Tween::LocalMoveY(hand, bobFrom + 1.0f, 0.4f).SetEase(cw::Ease::InOutSine).SetLoops(-1, cw::LoopType::Yoyo);
  float fill = 0.0f;
  if (UIInGameCanvas* ui = InGameCanvas(); ui && ui->sideBarFill) fill = ui->sideBarFill->FillAmount();
  runner->myPath = nullptr;
  endZMovement = EndSlide::EndZ(fill);
  startZMovement = runnerObject->transform.LocalPosition().z;
  float slideTime = EndSlide::SlideTime(endZMovement);
  cw::EventChannel<EndSlideStarted>::Publish({fill, startZMovement, endZMovement, slideTime});
  cw::Tween::LocalMoveZ(runnerObject, endZMovement, slideTime).SetEase(cw::Ease::OutCubic);
  if (runner->fireTrail) runner->fireTrail->SetActive(true);
  co_await cw::Wait(slideTime);

  // 4. The slide is over: effects off, the bob stops where it is.
  if (!runner) co_return;
  if (runner->speedStreaks) runner->speedStreaks->SetActive(false);
  if (runner->fireTrail) runner->fireTrail->SetActive(false);
  cw::Tween::Kill(TweenKey(hand));
  co_await cw::Wait(EndSlide::kSettleWait);

  // 5. The character, who rode on the hand since the finish line, lands back on the runner and dances.
  if (!runner) co_return;
  if (cw::Animator* character = runner->characterAnim.Get()) {
    cw::SceneObject* body = character->Owner();
    body->transform.SetParent(runner->Owner(), true);
    cw::Tween::LocalMove(body, EndSlide::kCharacterLanding, 1.0f).SetEase(cw::Ease::OutBounce);
    character->CrossFadeInFixedTime("Dance", 1.5f);
  }
  co_await cw::Wait(EndSlide::kDanceWait);

  // 6. Confetti, a final gesture (each one time in three) and the complete screen.
  if (runner) runner->ActivateConfetti();
  const EndSlide::Gesture& gesture = EndSlide::GestureFor(cw::Random::Range(0, 3));
  SetSpecialAnim(gesture.state, gesture.rotation, false, 0.5f);
  cw::EventChannel<EndGesture>::Publish({gesture.state});  // the complete screen follows
}
