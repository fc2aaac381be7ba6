// What a gap switch pays when it acts: 5 points and a floating "5" over the switch.
#pragma once

namespace cw {
class SceneObject;
}

namespace SwitchReward {

inline constexpr int kPoints = 5;

// Pays the points through the one scoring path (the floating text at (x, 4, z) of the switch) and
// announces the bridge.
void Pay(const cw::SceneObject& switchObject);

}  // namespace SwitchReward
