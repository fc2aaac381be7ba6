/*
 * Turns a camera's pose and lens fields into view and projection matrices, and maps world points
 * to pixels with them. Each camera sits in RenderRegistry from construction to destruction, and
 * Main searches that list afresh on each call, so no current camera is stored. The mapping path
 * runs from MappingTo, which captures both matrices and the target size, to ScreenMapping, which
 * multiplies points through them; a mapping kept after the camera moves still uses the old pose.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderRegistry.h"
#include "engine/scene/SceneObject.h"

namespace cw {

Camera::Camera() { RenderRegistry<Camera>::Add(this, registrySlot_); }
Camera::~Camera() { RenderRegistry<Camera>::Remove(registrySlot_); }

Camera* Camera::Main() {
    for (Camera* c : RenderRegistry<Camera>::All()) {
        if (RenderRegistry<Camera>::IsDrawn(c)) return c;
    }
    return nullptr;
}

void Camera::SetLayerCullDistances(const std::array<float, 32>& distances) {
    for (size_t i = 0; i < distances.size(); ++i) {
        // Negative or non-finite distances make no sense; they mean "no limit of its own".
        const float d = distances[i];
        // NaN fails the first comparison and so also ends up as 0.
        layerCullDistances_.values[i] = (d > 0.0f && d < 1e30f) ? d : 0.0f;
    }
}

float Camera::CullDistanceForLayer(int layer) const {
    if (layer < 0 || layer >= 32) return farClip;
    const float d = layerCullDistances_.values[static_cast<size_t>(layer)];
    return (d > 0.0f && d < farClip) ? d : farClip;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = Owner()->transform;
    // Scale on the camera's object must not distort the view: build it from position and rotation only.
    const Mat4 world = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

Mat4 Camera::DrawnViewMatrix() const {
    Vec3 position;
    Quat rotation;
    Owner()->transform.DrawnPose(position, rotation);
    return glm::inverse(glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation));
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    const float n = nearClip > 1e-4f ? nearClip : 1e-4f;
    // Derived from the already corrected near plane, so far stays beyond near and the projection's
    // division by their difference cannot hit zero.
    const float f = farClip > n * 1.001f ? farClip : n * 1.001f;
    const float a = aspect > 0.0f ? aspect : 1.0f;
    return glm::perspectiveLH_NO(glm::radians(VerticalFieldOfView(a)), a, n, f);
}

// With fieldOfView 60, minAspect 0.5 and aspect 0.4, the half-angle tangent 0.577 grows by 0.5 /
// 0.4 to 0.722, which gives about 71.6 degrees.
float Camera::VerticalFieldOfView(float aspect) const {
    const float fov = Clamp(fieldOfView, 0.1f, 179.0f);
    // The negated comparisons also catch NaN, so the division by aspect below sees only positive
    // values.
    if (!(minAspect > 0.0f) || !(aspect > 0.0f) || aspect >= minAspect) return fov;
    // Narrower than minAspect: as tall a view as keeps the width that minAspect had.
    const float halfTan = std::tan(glm::radians(fov) * 0.5f) * minAspect / aspect;
    return Clamp(glm::degrees(2.0f * std::atan(halfTan)), 0.1f, 179.0f);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world, int widthPx, int heightPx) const {
    return MappingTo(widthPx, heightPx).WorldToScreenPoint(world);
}

Camera::ScreenMapping Camera::MappingTo(int widthPx, int heightPx) const {
    const float aspect = heightPx > 0 ? static_cast<float>(widthPx) / static_cast<float>(heightPx) : 1.0f;
    return ScreenMapping{ViewMatrix(), ProjectionMatrix(aspect), widthPx, heightPx};
}

Vec3 Camera::ScreenMapping::WorldToScreenPoint(Vec3 world) const {
    const Vec4 v = view * Vec4(world, 1.0f);
    const Vec4 clip = projection * v;
    // A point level with the camera has w 0 and no place on screen. Points behind it are still
    // divided, by a negative w, and land mirrored; a z of 0 or less tells callers to discard x and
    // y.
    if (clip.w == 0.0f) return Vec3(0.0f, 0.0f, v.z);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x * 0.5f + 0.5f) * static_cast<float>(widthPx), (ndc.y * 0.5f + 0.5f) * static_cast<float>(heightPx), v.z);
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Range(1, 179)
        .Field("nearClip", &Camera::nearClip)
        .Above(0)
        .Field("farClip", &Camera::farClip)
        .Above(0)
        .Field("minAspect", &Camera::minAspect)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("layerCullDistances", &Camera::layerCullDistances_);
}

CW_REGISTER_COMPONENT(Camera)

}  // namespace cw
