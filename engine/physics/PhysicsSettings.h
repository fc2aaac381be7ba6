// Physics settings (asset kind "physics_settings", read from "Settings/Physics" by the physics world):
//   {"kind": "physics_settings", "gravity": [0, -9.81, 0], "ignore": [[9, 13], [9, 11]]}
// "ignore" lists pairs of layers (0..31) that never collide with each other; every other pair does.
// Without the asset the defaults below hold (the shipped file says the same): gravity (0, -9.81, 0);
// the ragdoll layer (13) passes through the player layer (9), so the runner's own bones never push
// against him; and the hand (11) neither pushes the runner nor sets off his sensor.
#pragma once

#include <memory>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class PhysicsSettings : public Asset {
  CW_ASSET(PhysicsSettings, "physics_settings")
 public:
  static constexpr int kLayerDefault = 0, kLayerGround = 8, kLayerPlayer = 9, kLayerScoring = 10,
                       kLayerHand = 11, kLayerTriggers = 12, kLayerRagdoll = 13;

  // Two layers, [a, b] in content.
  struct LayerPair {
    int32_t a = 0, b = 0;
    static void Reflect(TypeBuilder<LayerPair>& t);
    static bool Loaded(LayerPair& pair, LoadContext& ctx);
  };

  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<LayerPair> ignore{{kLayerPlayer, kLayerRagdoll}, {kLayerPlayer, kLayerHand}};

  static void Reflect(TypeBuilder<PhysicsSettings>& t);
};

}  // namespace cw
