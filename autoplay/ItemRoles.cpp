#include "autoplay/ItemRoles.h"

#include "end/EndPlatform.h"
#include "engine/scene/SceneObject.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "obstacles/ObstacleBuilder.h"
#include "obstacles/ObstaclePiece.h"
#include "obstacles/PlankObstacle.h"
#include "obstacles/PathCutter.h"
#include "runner/FlagCheckpoint.h"
#include "runner/ShieldScript.h"

namespace cw::autoplay {

ItemRole RoleOf(const SceneObject& item) {
  // Read from the behaviour the item's template gives it: what it does is what it is to a player.
  if (item.GetComponent<EndPlatform>()) return ItemRole::End;
  if (item.GetComponent<GapButtonsScript>()) return ItemRole::GapButtons;
  if (item.GetComponent<GapSlideLeverScript>()) return ItemRole::GapLever;
  if (item.GetComponent<PlankObstacle>()) {
    return item.GetComponent<PathCutter>() ? ItemRole::GapPlank : ItemRole::Pickup;
  }
  if (item.GetComponent<ShieldScript>()) return ItemRole::Pickup;
  if (item.GetComponent<ObstacleBuilder>()) return ItemRole::Wall;
  if (!item.GetComponentsInChildren<FlagCheckpoint>(true).empty()) return ItemRole::Checkpoint;
  if (!item.GetComponentsInChildren<ObstaclePiece>().empty()) return ItemRole::Wall;
  return ItemRole::None;
}

const char* RoleName(ItemRole role) {
  switch (role) {
    case ItemRole::None: return "none";
    case ItemRole::Wall: return "wall";
    case ItemRole::GapPlank: return "plank";
    case ItemRole::GapLever: return "lever";
    case ItemRole::GapButtons: return "buttons";
    case ItemRole::Pickup: return "pickup";
    case ItemRole::Checkpoint: return "checkpoint";
    case ItemRole::End: return "end";
  }
  return "none";
}

}  // namespace cw::autoplay
