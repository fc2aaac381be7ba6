/*
 * Runs a short-lived floating label: OnStart sets the text and starts a sequence that grows, lifts
 * and shrinks the object, then destroys it. Meanwhile OnLateUpdate copies the rig's orientation,
 * independently of the tweens.
 */
#include "ui/PlusOneScript.h"

#include "engine/render/WorldText.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "ui/NumberFormat.h"

CW_REGISTER_COMPONENT(PlusOneScript)

void PlusOneScript::Reflect(cw::TypeBuilder<PlusOneScript>& t) {
  t.Field("textLabel", &PlusOneScript::textLabel)
      .Field("notAvailable", &PlusOneScript::notAvailable)
      .Field("amount", &PlusOneScript::amount);
}

void PlusOneScript::OnStart() {
  // Zero stands for an amount nobody set and shows as "+1".
  if (amount == 0) amount = 1;
  UpdateText(false);
  StartSequence(FloatingTextRoutine());
}

void PlusOneScript::OnLateUpdate() {
  cw::SceneObject* rig = faceRig.Get();
  if (!rig) return;
  const cw::Quat r = rig->transform.Rotation();
  // Looking along the rig's forward with its up keeps the text parallel to the screen and upright.
  transform().SetRotation(cw::LookRotation(r * cw::kForward, r * cw::kUp));
}

void PlusOneScript::UpdateText(bool isPercent) {
  if (!textLabel) return;
  textLabel->text = "+" + NumberFormat::Integer(amount) + (isPercent ? "%" : "");
}

void PlusOneScript::SetColor(cw::Color32 color) {
  if (textLabel) textLabel->color = cw::ToColor(color);
}

void PlusOneScript::SetFontMaxSize(float size) {
  if (textLabel) textLabel->fontSizeMax = size;
}

cw::Sequence PlusOneScript::FloatingTextRoutine() {
  cw::SceneObject* object = Owner();
  cw::Tween::Scale(object, 1.0f, 0.25f).SetEase(cw::Ease::OutBounce);
  cw::Tween::MoveY(object, object->transform.Position().y + 7.0f, 0.75f).SetEase(cw::Ease::Linear);
  // Lasts as long as the rise; the growth is over after 0.25 s. The shrink that follows adds 0.25
  // s, giving 1 s in all.
  co_await cw::Wait(0.75f);
  cw::Ref<cw::SceneObject> self(Owner());
  // The callback holds a Ref and tests it, because the object may already be gone by the time the
  // tween completes.
  cw::Tween::Scale(Owner(), 0.0f, 0.25f).SetEase(cw::Ease::OutQuad).OnComplete([self] {
    if (self) cw::SceneObject::Destroy(self.Get());
  });
}
