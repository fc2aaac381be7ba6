// What a placed track item is to the player: something to clear, to push, to strike, or to pass.
// Every lookup of an item's kind goes through RoleOf, which reads the item kinds table
// (level/ItemKinds.h) for the kind the level builder placed the item as.
#pragma once

namespace cw {
class SceneObject;
}

namespace cw::autoplay {

enum class ItemRole {
  None,        // not a track item (the track itself, the runner, effects)
  Wall,        // loose pieces to knock off the track
  GapPlank,    // a plank to push over a gap
  GapLever,    // a lever to push along its slot, which raises a bridge
  GapButtons,  // two buttons to strike, each swings half a bridge
  Pickup,      // pays points when touched, blocks nothing (loose planks, the shield)
  Checkpoint,  // a gate across the track
  End,         // the end platform: vases and multiplier walls
};

ItemRole RoleOf(const SceneObject& item);
const char* RoleName(ItemRole role);

}  // namespace cw::autoplay
