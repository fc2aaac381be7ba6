// Whether the hand can get round a gap's plank from outside, on the bend where the level placed it.
// A plank starts 8 to one side; on a bend that side can swing out past the hand's sideways reach for
// the whole time the plank is within its forward range, and then no player could push it in.
// Only LevelCreator calls this.
#pragma once

#include "engine/core/Math.h"

namespace cw {
class PathHolder;
class SceneObject;
}  // namespace cw
class InputController;

namespace plank_reach {

// `item`: the placed gap item, at `distance` along `path`; `plankLocal`: the plank's start in the
// item's frame; `plankHalfWidth`: half its width along the item's sideways axis. True when, with the
// runner somewhere before it, the point just outside the plank's outer side lies within the hand's
// reach (its forward limits and its sideways half width at that depth).
bool HandGetsOutside(cw::PathHolder& path, float distance, const cw::SceneObject& item, cw::Vec3 plankLocal,
                     float plankHalfWidth, const InputController& hand);

}  // namespace plank_reach
