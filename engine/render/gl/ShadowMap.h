#pragma once
// The directional light's depth map and the matrix that fits it around what the camera sees.
#include <GLES3/gl3.h>

#include "engine/core/Math.h"

namespace cw {

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // (Re)creates the depth texture when the requested size changed; when the driver refuses that size
    // the largest smaller one it accepts is used (Size() tells). False when none works.
    bool Ensure(int size);
    void BindForWriting() const;
    GLuint DepthTexture() const { return depth_; }
    int Size() const { return size_; }

    // Light view-projection covering the camera's view out to shadowDistance, with room behind for
    // casters, snapped to whole texels so shadows do not shimmer as the camera moves.
    static Mat4 FitLight(Vec3 lightDirection, const Mat4& cameraInverseViewProj, float nearClip, float farClip,
                         float shadowDistance, int mapSize);

private:
    bool Create(int size);

    GLuint fbo_ = 0, depth_ = 0;
    int size_ = 0;
    int requested_ = 0;
};

}  // namespace cw
