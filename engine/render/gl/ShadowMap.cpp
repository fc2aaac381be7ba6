#include "engine/render/gl/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace cw {

ShadowMap::~ShadowMap() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
}

bool ShadowMap::Ensure(int size) {
    if (size == requested_) return size_ > 0;
    requested_ = size;
    // A driver that refuses the size (too large for it) gets the largest smaller one it takes; the
    // answer is kept, so a refused size costs one attempt, not one per frame.
    for (int s = size; s >= 256; s /= 2) {
        if (Create(s)) return true;
    }
    return false;
}

bool ShadowMap::Create(int size) {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
    fbo_ = depth_ = 0;
    while (glGetError() != GL_NO_ERROR) {
    }  // start clean: an error below must be this texture's
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    // 16 bits of depth are plenty over the shadow's short range and hold half of what 24 (kept in 32) do.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = ok ? size : 0;
    return ok;
}

void ShadowMap::BindForWriting() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
}

Mat4 ShadowMap::FitLight(Vec3 lightDirection, const Mat4& cameraInverseViewProj, float nearClip, float farClip,
                         float shadowDistance, int mapSize) {
    const Vec3 dir = SafeNormalize(lightDirection, Vec3(0.0f, -1.0f, 0.0f));
    // Corners of the camera's view between the near plane and the shadow distance.
    const float sliceEnd = std::clamp((std::min(shadowDistance, farClip) - nearClip) / std::max(farClip - nearClip, 1e-4f), 0.0f, 1.0f);
    Vec3 corners[8];
    int k = 0;
    for (int z = 0; z < 2; ++z)
        for (int y = -1; y <= 1; y += 2)
            for (int x = -1; x <= 1; x += 2) {
                Vec4 nearP = cameraInverseViewProj * Vec4(x, y, -1.0f, 1.0f);
                Vec4 farP = cameraInverseViewProj * Vec4(x, y, 1.0f, 1.0f);
                const Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
                // View depth grows linearly along each corner ray, so the slice end is a plain lerp.
                const float t = z == 0 ? 0.0f : sliceEnd;
                corners[k++] = a + (b - a) * t;
            }
    Vec3 center(0.0f);
    for (const Vec3& c : corners) center += c;
    center /= 8.0f;
    float radius = 0.0f;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
    radius = std::max(std::ceil(radius * 16.0f) / 16.0f, 1.0f);  // a steady size keeps texels steady

    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    const float back = radius + 80.0f;  // casters up to this far towards the light still cast
    Mat4 view = glm::lookAtLH(Vec3(0.0f), dir, up);
    // Snap the centre to whole texels in light space.
    Vec3 lc = Vec3(view * Vec4(center, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(std::max(mapSize, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - back, lc.z + radius);
    return proj * view;
}

}  // namespace cw
