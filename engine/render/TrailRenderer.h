#pragma once
// A ribbon left behind a moving object: while `emitting`, the object's position is recorded each frame
// it has moved at least minVertexDistance; points older than `time` seconds fall off the end. The
// ribbon is `width` wide at the object and narrows and fades to nothing at its oldest point.
#include <cstdint>
#include <deque>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class TrailRenderer : public Component {
public:
    CW_COMPONENT(TrailRenderer)

    float time = 0.4f;
    float width = 0.5f;
    Color color{1.0f, 1.0f, 1.0f, 0.6f};
    bool emitting = true;
    float minVertexDistance = 0.1f;

    struct Point {
        Vec3 position;
        double birth;
    };

    TrailRenderer();
    ~TrailRenderer() override;

    void OnLateUpdate() override;
    void OnDisable() override;
    // Removes every recorded point.
    void Clear() { points_.clear(); }
    const std::deque<Point>& Points() const { return points_; }
    // Record and age for a given clock (OnLateUpdate uses the game clock).
    void Step(Vec3 position, double now);

    static void Reflect(TypeBuilder<TrailRenderer>& t);

private:
    size_t registrySlot_ = SIZE_MAX;  // where it stands in RenderRegistry
    std::deque<Point> points_;
};

}  // namespace cw
