/*
 * Schedules a call by the name "DestroyNow", which Reflect registers as a method, and that call
 * destroys the owner.
 */
#include "ui/DestroyDelayed.h"

#include "engine/scene/SceneObject.h"

CW_REGISTER_COMPONENT(DestroyDelayed)

void DestroyDelayed::Reflect(cw::TypeBuilder<DestroyDelayed>& t) {
  t.Field("delay", &DestroyDelayed::delay).Method("DestroyNow", &DestroyDelayed::DestroyNow);
}

void DestroyDelayed::OnStart() { Invoke("DestroyNow", delay); }

void DestroyDelayed::DestroyNow() { cw::SceneObject::Destroy(Owner()); }
