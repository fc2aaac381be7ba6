/*
 * Sorts a scene object into the role the autoplay acts on, recognising the end platform by
 * identity and anything else by the kind the level creator reports for it.
 */
#include "autoplay/ItemRoles.h"

#include "engine/scene/SceneObject.h"
#include "game/GameManager.h"
#include "end/EndPlatform.h"
#include "level/ItemKinds.h"
#include "level/LevelCreator.h"

namespace cw::autoplay {

ItemRole RoleOf(const SceneObject& item) {
  GameManager* gm = GameManager::instance;
  if (!gm) return ItemRole::None;
  // Compared by address ahead of the kind lookup, so the end platform is End whatever kind it may
  // have.
  if (gm->endPlatform && gm->endPlatform->Owner() == &item) return ItemRole::End;
  // Every track item's role comes from the item kinds table, through the kind it was placed as.
  const LevelCreator* creator = gm->levelCreator.Get();
  const ItemKind* kind = creator ? creator->KindOf(item) : nullptr;
  // None makes SceneView::ReadItems skip the object, so it never gets a first-seen time.
  if (!kind) return ItemRole::None;
  switch (kind->role) {
    case ItemKind::Role::Wall: return ItemRole::Wall;
    case ItemKind::Role::GapPlank: return ItemRole::GapPlank;
    case ItemKind::Role::Lever: return ItemRole::GapLever;
    case ItemKind::Role::Buttons: return ItemRole::GapButtons;
    case ItemKind::Role::Checkpoint: return ItemRole::Checkpoint;
    // Plank here is a loose one, distinct from GapPlank, which must be pushed.
    case ItemKind::Role::Plank:
    case ItemKind::Role::Shield:
    case ItemKind::Role::Club: return ItemRole::Pickup;
    case ItemKind::Role::None: return ItemRole::None;
  }
  // Neither switch has a default, so compilers can warn about an unhandled enumerator; an
  // out-of-range value falls through to here.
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
