#pragma once
// A perspective camera on its scene object: looks along the object's forward (+z) with its up (+y).
// Objects on a layer are not drawn beyond that layer's cull distance (0 = the far clip distance), set
// from code or from content (field "layerCullDistances", see LayerCullDistances.h).
#include <array>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/render/LayerCullDistances.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class Camera : public Component {
public:
    CW_COMPONENT(Camera)

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // The narrowest width / height at which fieldOfView holds as it is. A narrower window (a tall
    // phone) gets a taller view instead, so what is seen from side to side stays; 0 = always as is.
    float minAspect = 0.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

    Camera();
    ~Camera() override;

    // The first camera (in creation order) that is drawn: in the live scene, active and enabled.
    static Camera* Main();

    void SetLayerCullDistances(const std::array<float, 32>& distances);
    const std::array<float, 32>& LayerCullDistances() const { return layerCullDistances_.values; }
    // The draw distance of a layer: its cull distance, or the far clip where that is 0 (or beyond it).
    float CullDistanceForLayer(int layer) const;

    Mat4 ViewMatrix() const;
    // The view the frame is drawn with: from the camera's drawn pose, which between physics steps
    // follows the runner it rides under (Transform::DrawnPose). Logic projects with ViewMatrix.
    Mat4 DrawnViewMatrix() const;
    // aspect = width / height of the target.
    Mat4 ProjectionMatrix(float aspect) const;
    // The vertical field of view drawn at this aspect, in degrees (fieldOfView unless minAspect widens it).
    float VerticalFieldOfView(float aspect) const;
    // World point to window pixels (origin bottom left) and depth in scene units in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world, int widthPx, int heightPx) const;
    // The same for many points while the camera stays where it is: its matrices are read once.
    struct ScreenMapping {
        Mat4 view{1.0f}, projection{1.0f};
        int widthPx = 0, heightPx = 0;
        Vec3 WorldToScreenPoint(Vec3 world) const;
    };
    ScreenMapping MappingTo(int widthPx, int heightPx) const;

    static void Reflect(TypeBuilder<Camera>& t);

private:
    size_t registrySlot_ = SIZE_MAX;  // where it stands in RenderRegistry
    cw::LayerCullDistances layerCullDistances_;
};

}  // namespace cw
