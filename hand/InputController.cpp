// Steering of the giant hand: a relative drag (each frame the hand moves by the finger's movement since
// the last frame, scaled from pixels to scene units and capped), the tilt of rotateObject, the idle
// bob, the far-limit warning and the special gestures. The hand moves inside the runner's frame.
#include "hand/InputController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "hand/GrabbableObject.h"
#include "runner/PlayerScript.h"

namespace {

const std::string kAnimX = "X";
const std::string kAnimY = "Y";

// The sideways reach widens as the hand moves forward.
constexpr float kBaseHalfWidth = 10.6f;
constexpr float kHalfWidthPerZ = 0.08f;
constexpr float kMaxForwardTilt = 30.0f;
constexpr float kHeldTurnLimit = 40.0f;
constexpr float kBobHeight = 0.5f;
constexpr float kBobTime = 0.35f;
constexpr float kWarningStep = 0.15f;

float ForceFieldAlpha(cw::MeshRenderer* renderer) {
  std::shared_ptr<cw::Material> m = renderer->GetMaterial();
  return m ? m->color.a : 0.0f;
}

void SetForceFieldAlpha(cw::MeshRenderer* renderer, float alpha) {
  std::shared_ptr<cw::Material> m = renderer->GetMaterial();
  if (!m) return;
  cw::Color c = m->color;
  c.a = alpha;
  m->SetColor("", c);
}

// A fade of the force field's own material (the renderer's private copy) to `alpha`.
std::unique_ptr<cw::Tween> ForceFieldFade(cw::MeshRenderer* renderer, float alpha, float duration) {
  cw::Ref<cw::MeshRenderer> ref = renderer;
  auto tween = cw::Tween::Make<float>(
      [ref] { return ref ? ForceFieldAlpha(ref.Get()) : 0.0f; },
      [ref](float a) {
        if (ref) SetForceFieldAlpha(ref.Get(), a);
      },
      alpha, duration);
  tween->SetTarget(renderer);
  return tween;
}

// The endless up-and-down bob from wherever the hand is when it starts.
void StartBob(const cw::Ref<cw::SceneObject>& hand) {
  cw::SceneObject* o = hand.Get();
  if (!o) return;
  const float y = o->transform.LocalPosition().y;
  cw::Tween::LocalMoveY(o, y + kBobHeight, kBobTime).SetEase(cw::Ease::InOutSine).SetLoops(-1, cw::LoopType::Yoyo);
}

// Moves `anchor` towards `p` so that it lies no further than `radius` from it.
float PullAnchor(float anchor, float p, float radius) {
  if (std::fabs(p - anchor) <= radius) return anchor;
  return p > anchor ? p - radius : p + radius;
}

void UpdateFarLimitWarning(InputController& h);

}  // namespace

CW_REGISTER_COMPONENT(InputController)

void InputController::Reflect(cw::TypeBuilder<InputController>& t) {
  t.State("startTouchX", &InputController::startTouchX)
      .State("startTouchY", &InputController::startTouchY)
      .Field("joystickRadius", &InputController::joystickRadius)
      .Field("slideFactor", &InputController::slideFactor)
      .State("moveX", &InputController::moveX)
      .State("moveZ", &InputController::moveZ)
      .State("moveXAnim", &InputController::moveXAnim)
      .State("moveZAnim", &InputController::moveZAnim)
      .State("xPos", &InputController::xPos)
      .State("zPos", &InputController::zPos)
      .State("xRot", &InputController::xRot)
      .State("zRot", &InputController::zRot)
      .State("initialRot", &InputController::initialRot)
      .State("initialPos", &InputController::initialPos)
      .State("targetYPos", &InputController::targetYPos)
      .State("targetYPosGradual", &InputController::targetYPosGradual)
      .State("buttonDown", &InputController::buttonDown)
      .Field("zLimits", &InputController::zLimits)
      .Field("xLimits", &InputController::xLimits)
      .State("objectIDs", &InputController::objectIDs)
      .Field("tr", &InputController::tr)
      .State("showedFF", &InputController::showedFF)
      .State("playerScript", &InputController::playerScript)
      .State("yPosMin", &InputController::yPosMin)
      .State("hitCheckers", &InputController::hitCheckers)
      .State("endZMovement", &InputController::endZMovement)
      .State("startZMovement", &InputController::startZMovement)
      .State("grabbedObject", &InputController::grabbedObject)
      .Field("rotateObject", &InputController::rotateObject)
      .Field("xMaxMoveClamp", &InputController::xMaxMoveClamp)
      .Field("zMaxMoveClamp", &InputController::zMaxMoveClamp)
      .Field("zMoveMultiplier", &InputController::zMoveMultiplier)
      .Field("rotateByLimit", &InputController::rotateByLimit)
      .Field("rotateByFactorX", &InputController::rotateByFactorX)
      .Field("rotateByFactorZ", &InputController::rotateByFactorZ)
      .Field("anim", &InputController::anim)
      .Field("locked", &InputController::locked)
      .Field("isIdle", &InputController::isIdle)
      .Field("limitForceField", &InputController::limitForceField)
      .Field("smokePuff", &InputController::smokePuff);
  t.Method("ResetTargetY", &InputController::ResetTargetY)
      .Method("HitCheckers", &InputController::HitCheckers)
      .Method("LetGoOfGrabbedObject", &InputController::LetGoOfGrabbedObject)
      .Method("StartEndVasesRoutine", &InputController::StartEndVasesRoutine);
}

void InputController::OnStart() {
  const float width = static_cast<float>(std::max(cw::Screen::Width(), 1));
  joystickRadius = width / 15.0f;
  slideFactor = cw::Clamp(60.0f / width, 0.05f, 1.0f);
  if (cw::SceneObject* r = rotateObject.Get()) initialRot = r->transform.LocalEuler();
  initialPos = transform().LocalPosition();
  targetYPos = initialPos.y;
  // The smoothed height starts at rest too; from zero the hand would sink to the track on the first touch.
  targetYPosGradual = initialPos.y;
  objectIDs.clear();
  tr = Owner()->GetComponentInChildren<cw::TrailRenderer>();
  playerScript = Owner()->GetComponentInParent<PlayerScript>();
  yPosMin = 0.0f;
  SwitchIdle(true);
  // A gap button that has done its work lets the hand drop back to its resting height.
  cw::EventChannel<ButtonSunk>::Subscribe(this, [this](const ButtonSunk&) { targetYPos = initialPos.y; });
}

// The move clamps are tuned as one 60 Hz frame's largest step. A longer or shorter frame scales
// them, so the hand's top speed is the same on a slow phone, a 60 Hz and a 120 Hz display; a frame
// within 5 % of 60 Hz counts as one (fixed-step runs replay exactly), and past four frames' worth
// (15 fps) a stall would move the hand through what it should strike, so it stops growing there.
float InputController::FramesOfSixtyHz() {
  const float frames = cw::Time::unscaledDeltaTime() * 60.0f;
  if (!(frames > 0.0f) || std::fabs(frames - 1.0f) < 0.05f) return 1.0f;
  return std::min(frames, 4.0f);
}

float InputController::SideReachAt(float z) { return kBaseHalfWidth + kHalfWidthPerZ * z; }

void InputController::OnUpdate() {
  if (!GameState::instance || !GameState::instance->gameStarted) return;

  cw::Transform& hand = transform();
  if (!locked) {
    const cw::Vec3 p = hand.LocalPosition();
    xPos = p.x;
    zPos = p.z;
  }

  if (cw::Input::TouchCount() > 0) {
    const cw::Touch touch = cw::Input::GetTouch(0);  // only the first finger steers
    switch (touch.phase) {
      case cw::TouchPhase::Began:
        startTouchX = touch.position.x;
        startTouchY = touch.position.y;
        if (!locked) SwitchIdle(false);
        break;
      case cw::TouchPhase::Moved:
      case cw::TouchPhase::Stationary: {
        buttonDown = true;
        const cw::Vec2 p = touch.position;
        startTouchX = PullAnchor(startTouchX, p.x, joystickRadius);
        startTouchY = PullAnchor(startTouchY, p.y, joystickRadius);
        const float frames = FramesOfSixtyHz();
        moveX = cw::Clamp((p.x - startTouchX) * slideFactor, -xMaxMoveClamp * frames, xMaxMoveClamp * frames);
        moveZ = cw::Clamp((p.y - startTouchY) * slideFactor * zMoveMultiplier, -zMaxMoveClamp * frames,
                          zMaxMoveClamp * frames);
        const cw::Vec3 current = hand.LocalPosition();
        zPos = cw::Clamp(current.z + moveZ, zLimits.x, zLimits.y);
        const float halfWidth = SideReachAt(zPos);
        xPos = cw::Clamp(current.x + moveX, -halfWidth, halfWidth);
        // The tilt answers the speed, so it reads the move as if the frame were a 60 Hz one.
        xRot = moveX / frames * rotateByFactorX;
        zRot = moveZ / frames * rotateByFactorZ;
        // The next frame measures from here, so a resting finger gives no movement.
        startTouchX = p.x;
        startTouchY = p.y;
        break;
      }
      case cw::TouchPhase::Ended:
        buttonDown = false;
        startTouchX = startTouchY = 0.0f;
        moveX = moveZ = xRot = zRot = 0.0f;
        if (!locked) SwitchIdle(true);
        if (grabbedObject) LetGoOfGrabbedObject();
        break;
      case cw::TouchPhase::Canceled:
        break;
    }
  }

  if (locked) {
    moveX = xRot = moveZ = zRot = 0.0f;
  } else {
    if (xPos == xLimits.x || xPos == xLimits.y) moveX = xRot = 0.0f;
    if (zPos == zLimits.x || zPos == zLimits.y) moveZ = zRot = 0.0f;
  }

  UpdateFarLimitWarning(*this);

  if (locked) return;

  xRot = cw::Clamp(xRot, -rotateByLimit, rotateByLimit);
  zRot = cw::Clamp(zRot, -rotateByLimit, kMaxForwardTilt);
  cw::Vec3 targetEuler{xRot, initialRot.y, zRot};
  if (grabbedObject) {
    // A hand that holds something turns about its vertical axis instead of tilting, from the glove's
    // resting turn, so the fingers keep pointing ahead and the held object stays in view.
    xRot = cw::Clamp(xRot, -kHeldTurnLimit, kHeldTurnLimit);
    targetEuler = cw::Vec3(initialRot.x, initialRot.y + xRot, initialRot.z);
  }

  const float dt = cw::Time::deltaTime();
  if (cw::SceneObject* r = rotateObject.Get()) {
    r->transform.SetLocalRotation(cw::Slerp(r->transform.LocalRotation(), cw::EulerToQuat(targetEuler), dt * 5.0f));
  }

  moveXAnim = cw::Lerp(moveXAnim, 2.0f * moveX, dt * 5.0f);
  moveZAnim = cw::Lerp(moveZAnim, moveZ, dt * 5.0f);
  targetYPosGradual = cw::Lerp(targetYPosGradual, targetYPos, dt * 7.0f);

  cw::Animator* animator = anim.Get();
  if (isIdle) {
    moveX = cw::PingPong(static_cast<float>(cw::Time::time()) * 0.4f, 0.2f);
    if (animator) animator->SetFloat(kAnimX, moveX);
  } else if (animator) {
    animator->SetFloat(kAnimX, moveXAnim);
  }
  if (animator) animator->SetFloat(kAnimY, moveZAnim);

  if (locked || isIdle) return;
  hand.SetLocalPosition(cw::Vec3(xPos, targetYPosGradual, zPos));
}

namespace {

// The force field at the far z limit flashes once when the hand gets there and fades out when it leaves.
void UpdateFarLimitWarning(InputController& h) {
  cw::MeshRenderer* field = h.limitForceField.Get();
  if (h.zPos >= h.zLimits.y) {
    if (cw::Tween::IsActiveId(InputController::kFlashTweenId) || h.showedFF) return;
    h.showedFF = true;
    cw::Tween::KillId(InputController::kFadeTweenId);
    if (!field) return;
    cw::TweenSequence& flash = cw::Tween::NewSequence();
    for (float alpha : {0.9f, 0.7f, 0.9f, 0.7f, 0.0f}) flash.Append(ForceFieldFade(field, alpha, kWarningStep));
    flash.SetId(InputController::kFlashTweenId).SetTarget(field);
    return;
  }
  h.showedFF = false;
  cw::Tween::KillId(InputController::kFlashTweenId);
  // One fade at a time is enough: a running fade already heads for 0, and a field at 0 needs none.
  // Restarting it every frame would only allocate and keep pushing its end further away.
  if (!field || cw::Tween::IsActiveId(InputController::kFadeTweenId) || ForceFieldAlpha(field) <= 0.0f) return;
  cw::Tween::Add(ForceFieldFade(field, 0.0f, kWarningStep)).SetId(InputController::kFadeTweenId);
}

}  // namespace

void InputController::SwitchIdle(bool value) {
  if (hitCheckers) return;
  moveX = moveZ = moveXAnim = moveZAnim = 0.0f;
  cw::SceneObject* hand = Owner();
  if (value) {
    isIdle = true;
    if (cw::TrailRenderer* trail = tr.Get()) trail->emitting = false;
    cw::Ref<cw::SceneObject> self = hand;
    cw::Tween::LocalMoveY(hand, initialPos.y - kBobHeight * 0.5f, 0.2f).OnComplete([self] { StartBob(self); });
  } else {
    isIdle = false;
    if (cw::TrailRenderer* trail = tr.Get()) trail->emitting = true;
    cw::Tween::Kill(static_cast<const cw::Object*>(hand));
    targetYPos = initialPos.y;
  }
}

void InputController::SetSpecialAnim(const std::string& animStateName, cw::Vec3 rotation, bool noKill, float time) {
  if (grabbedObject) LetGoOfGrabbedObject();
  cw::SceneObject* hand = Owner();
  if (!noKill) {
    cw::Tween::Kill(static_cast<const cw::Object*>(hand));
    cw::Ref<cw::SceneObject> self = hand;
    cw::Tween::LocalMoveY(hand, initialPos.y + 2.0f, 0.2f).OnComplete([self] { StartBob(self); });
  }
  if (cw::SceneObject* r = rotateObject.Get()) cw::Tween::LocalRotate(r, rotation, 0.5f);
  if (cw::TrailRenderer* trail = tr.Get()) trail->emitting = false;
  if (cw::Animator* animator = anim.Get()) animator->CrossFadeInFixedTime(animStateName, time, 0, 0.0f);
}

void InputController::ResetTargetY() { targetYPos = initialPos.y; }

void InputController::SetMaxZLimit(float limit) { zLimits.y = limit; }
