#pragma once
// Weights of the clips of a 2D blend tree for a parameter point. Each clip sits at a position; the
// weights use gradient band interpolation over cartesian positions: a clip's influence falls off
// linearly towards every other clip, the smallest of those falls is its raw weight, and the raw weights
// are normalised to sum to 1. At a clip's own position that clip has weight 1.
#include <vector>

#include "engine/core/Math.h"

namespace cw::BlendWeights {

std::vector<float> Cartesian2D(const std::vector<Vec2>& positions, Vec2 point);
// The same into `weights` (resized to match), for callers that blend every frame.
void Cartesian2D(const std::vector<Vec2>& positions, Vec2 point, std::vector<float>& weights);

}  // namespace cw::BlendWeights
