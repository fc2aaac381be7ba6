/*
 * Runs the checkpoint's show once: the first call marks it as activated, then turns the flag and
 * switches on both confetti objects.
 */
#include "runner/FlagCheckpoint.h"

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"

CW_REGISTER_COMPONENT(FlagCheckpoint)

void FlagCheckpoint::Reflect(cw::TypeBuilder<FlagCheckpoint>& t) {
  t.Field("flag", &FlagCheckpoint::flag);
  t.Field("confetti1", &FlagCheckpoint::confetti1);
  t.Field("confetti2", &FlagCheckpoint::confetti2);
  t.Field("activated", &FlagCheckpoint::activated);
  t.Method("ActivateCheckpoint", &FlagCheckpoint::ActivateCheckpoint);
}

void FlagCheckpoint::ActivateCheckpoint() {
  if (activated) return;
  activated = true;
  if (cw::SceneObject* f = flag.Get()) {
    // The turn is relative, so a second run would carry the flag on to -180 degrees.
    cw::Tween::LocalRotateBy(f, cw::Vec3(0.0f, -90.0f, 0.0f), 0.3f, cw::RotateSpace::Self).SetEase(cw::Ease::OutBounce);
  }
  if (cw::SceneObject* c = confetti1.Get()) c->SetActive(true);
  if (cw::SceneObject* c = confetti2.Get()) c->SetActive(true);
}
