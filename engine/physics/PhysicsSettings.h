// Physics settings (asset kind "physics_settings", read from "Settings/Physics" by the physics world):
//   {"kind": "physics_settings", "gravity": [0, -9.81, 0], "ignore": [[9, 13], [9, 11]]}
// "ignore" lists pairs of layers (0..31) that never collide with each other; every other pair does.
// Without the asset the defaults below hold (the shipped file says the same): gravity (0, -9.81, 0);
// the ragdoll layer (13) passes through the player layer (9), so the runner's own bones never push
// against him; and the hand (11) neither pushes the runner nor sets off his sensor.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class PhysicsSettings : public Asset {
  CW_ASSET(PhysicsSettings, "physics_settings")
  CW_ASSET_FIELDS("gravity", "ignore")
 public:
  static constexpr int kLayerDefault = 0, kLayerGround = 8, kLayerPlayer = 9, kLayerScoring = 10,
                       kLayerHand = 11, kLayerTriggers = 12, kLayerRagdoll = 13;

  Vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<std::pair<int, int>> ignore{{kLayerPlayer, kLayerRagdoll}, {kLayerPlayer, kLayerHand}};

  static std::shared_ptr<PhysicsSettings> LoadAsset(const nlohmann::json& j, AssetContext& ctx);
};

}  // namespace cw
