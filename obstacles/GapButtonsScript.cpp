/*
 * Turns a hand touch on a tagged button into a single press: the press is latched and announced,
 * the button's collider goes off and a sink tween starts. Only when that tween completes does
 * Pressed announce the sinking, swing the bridge half and pay the reward. Both sides share this
 * path and differ in their references, latch and swing sign.
 */
#include "obstacles/GapButtonsScript.h"

#include "engine/physics/colliders/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "events/GameEvents.h"
#include "obstacles/SwitchReward.h"

CW_REGISTER_COMPONENT(GapButtonsScript)

namespace {

cw::MeshRenderer* RendererOf(const cw::Ref<cw::SceneObject>& button) {
  if (!button) return nullptr;
  // A renderer on the button itself wins over a child's; the result may be null.
  if (auto* r = button->GetComponent<cw::MeshRenderer>()) return r;
  return button->GetComponentInChildren<cw::MeshRenderer>(true);
}

}  // namespace

void GapButtonsScript::Reflect(cw::TypeBuilder<GapButtonsScript>& t) {
  t.Field("buttonL", &GapButtonsScript::buttonL)
      .Field("buttonR", &GapButtonsScript::buttonR)
      .Field("buttonL_mr", &GapButtonsScript::buttonL_mr)
      .Field("buttonR_mr", &GapButtonsScript::buttonR_mr)
      .Field("bridge1", &GapButtonsScript::bridge1)
      .Field("bridge2", &GapButtonsScript::bridge2)
      .Field("buttonOnColor", &GapButtonsScript::buttonOnColor)
      .Method("ButtonRPushed", &GapButtonsScript::ButtonRPushed)
      .Method("ButtonLPushed", &GapButtonsScript::ButtonLPushed);
}

void GapButtonsScript::OnStart() {
  // Looked up afresh at start, replacing whatever the field held before.
  buttonL_mr = RendererOf(buttonL);
  buttonR_mr = RendererOf(buttonR);
}

bool GapButtonsScript::OnStruckByHand(const HandStrike& strike) {
  if (strike.struck.tag == "ButtonR") ButtonRPushed();
  if (strike.struck.tag == "ButtonL") ButtonLPushed();
  return false;
}

void GapButtonsScript::ButtonRPushed() {
  // The disabled collider stops further touches, but this method can also be called directly; the
  // latch keeps such a call from paying twice.
  if (pressedR) return;
  pressedR = true;
  cw::EventChannel<ButtonPressed>::Publish({buttonR ? buttonR->name : std::string(), true});
  Push(buttonR, buttonR_mr, bridge1, -1.0f);
}

void GapButtonsScript::ButtonLPushed() {
  if (pressedL) return;
  pressedL = true;
  cw::EventChannel<ButtonPressed>::Publish({buttonL ? buttonL->name : std::string(), false});
  Push(buttonL, buttonL_mr, bridge2, +1.0f);
}

void GapButtonsScript::Push(const cw::Ref<cw::SceneObject>& button, const cw::Ref<cw::MeshRenderer>& renderer,
                            const cw::Ref<cw::SceneObject>& bridge, float swingSign) {
  if (!button) return;
  // Collider off first: a pressed button cannot be struck again.
  if (auto* box = button->GetComponent<cw::BoxCollider>()) box->SetEnabled(false);
  // The callback runs after the 0.3 s sink, when the item or bridge may be gone, so it captures
  // checked references by value rather than a bare this or the reference parameters.
  cw::Ref<GapButtonsScript> self = this;
  cw::Ref<cw::MeshRenderer> r = renderer;
  cw::Ref<cw::SceneObject> b = bridge;
  cw::Tween::LocalMoveZ(button.Get(), kPressedLocalZ, kSinkTime).OnComplete([self, r, b, swingSign] {
    if (self) self->Pressed(r, b, swingSign);
  });
}

void GapButtonsScript::Pressed(const cw::Ref<cw::MeshRenderer>& renderer, const cw::Ref<cw::SceneObject>& bridge,
                               float swingSign) {
  // The hand drops back to its resting height once a button has done its work.
  cw::EventChannel<ButtonSunk>::Publish({Owner()->name});
  if (renderer) {
    if (std::shared_ptr<cw::Material> m = renderer->GetMaterial()) m->SetColor("", buttonOnColor);
  }
  if (bridge) {
    // Right button: -1 * 90 = -90 degrees about x; left button: +90.
    cw::Tween::LocalRotateBy(bridge.Get(), {swingSign * kSwingDegrees, 0.0f, 0.0f}, kSwingTime, cw::RotateSpace::Parent)
        .SetEase(cw::Ease::OutBounce);
  }
  SwitchReward::Pay(*Owner());
}
