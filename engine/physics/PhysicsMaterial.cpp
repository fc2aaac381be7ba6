/*
 * Binds the material's friction and bounciness to content fields, each with its accepted range and
 * the message for values outside it.
 */
#include "engine/physics/PhysicsMaterial.h"

#include "engine/scene/Reflect.h"

namespace cw {

void PhysicsMaterial::Reflect(TypeBuilder<PhysicsMaterial>& t) {
  t.Field("friction", &PhysicsMaterial::friction).Range(0, 1000).Says("value %v is outside 0.0 .. 1000.0");
  t.Field("bounciness", &PhysicsMaterial::bounciness).Range(0, 1).Says("value %v is outside 0.0 .. 1.0");
}

CW_REGISTER_ASSET(PhysicsMaterial)

}  // namespace cw
