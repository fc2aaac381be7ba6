#include "engine/render/TrailRenderer.h"

#include <glm/geometric.hpp>

#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace cw {

TrailRenderer::TrailRenderer() { RenderRegistry<TrailRenderer>::Add(this, registrySlot_); }
TrailRenderer::~TrailRenderer() { RenderRegistry<TrailRenderer>::Remove(registrySlot_); }

// Where the object is drawn, so the trail's head stays on it between physics steps.
void TrailRenderer::OnLateUpdate() { Step(Owner()->transform.DrawnPosition(), Time::time()); }

void TrailRenderer::OnDisable() { points_.clear(); }

void TrailRenderer::Step(Vec3 position, double now) {
    const double life = time > 0.0f ? time : 0.0;
    while (!points_.empty() && now - points_.front().birth > life) points_.pop_front();
    if (!emitting) return;
    if (points_.empty() || glm::distance(points_.back().position, position) >= minVertexDistance) {
        points_.push_back({position, now});
    } else {
        // Keep the head on the object even between recorded points.
        points_.back().position = position;
        points_.back().birth = now;
    }
    // A very long trail is capped so a stalled clock can never grow it without bound.
    while (points_.size() > 512) points_.pop_front();
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Field("time", &TrailRenderer::time)
        .Field("width", &TrailRenderer::width)
        .Field("color", &TrailRenderer::color)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance);
}

CW_REGISTER_COMPONENT(TrailRenderer)

}  // namespace cw
