#pragma once
// The renderer's benchmark scene, also shown by cw_render_demo: a track with 1,500 lit boxes in walls,
// 91 labelled multiplier blocks with their own materials, 60 vases, a sky, shadows, a trail, particles
// and a small screen interface.
#include <memory>

namespace cw {

class Camera;
class SceneObject;

struct BenchScene {
    Camera* camera = nullptr;
    SceneObject* hand = nullptr;  // moves each frame, leaving a trail
    int boxes = 0, blocks = 0, vases = 0;
};

// Builds the scene in the current world. withInterface adds a canvas with a panel and labels.
BenchScene BuildBenchScene(bool withInterface);
// Moves the animated parts to their pose at `seconds`.
void AnimateBenchScene(BenchScene& scene, float seconds);

}  // namespace cw
