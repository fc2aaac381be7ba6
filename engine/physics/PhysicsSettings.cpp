#include "engine/physics/PhysicsSettings.h"

#include "engine/scene/Reflect.h"

namespace cw {

void PhysicsSettings::Reflect(TypeBuilder<PhysicsSettings>& t) {
  // Beyond a few hundred units per second squared nothing in a level stays where it is put.
  t.Field("gravity", &PhysicsSettings::gravity)
      .Range(-1000, 1000)
      .Says("expected three numbers within -1000 .. 1000, got %v");
  t.Field("ignore", &PhysicsSettings::ignore);
}

void PhysicsSettings::LayerPair::Reflect(TypeBuilder<LayerPair>& t) {
  t.Positional();
  t.Field("a", &LayerPair::a).Says("expected a pair of layers 0..31");
  t.Field("b", &LayerPair::b).Says("expected a pair of layers 0..31");
}

bool PhysicsSettings::LayerPair::Loaded(LayerPair& pair, LoadContext& ctx) {
  if (pair.a >= 0 && pair.a < 32 && pair.b >= 0 && pair.b < 32) return true;
  ctx.Error("expected a pair of layers 0..31, got [" + std::to_string(pair.a) + ", " + std::to_string(pair.b) + "]");
  return false;
}

CW_REGISTER_ASSET(PhysicsSettings)

}  // namespace cw
