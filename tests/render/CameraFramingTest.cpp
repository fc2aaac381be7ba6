// The camera keeps what it shows from side to side in windows narrower than its minAspect, and keeps
// its vertical view in every wider one.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace cw {
namespace {

float HorizontalFov(float verticalDegrees, float aspect) {
    return 2.0f * std::atan(std::tan(verticalDegrees * 3.14159265f / 360.0f) * aspect);
}

TEST(CameraFraming, NarrowWindowsKeepTheWidthWideOnesTheHeight) {
    World world;
    Camera* cam = SceneObject::Create("Cam")->AddComponent<Camera>();
    cam->fieldOfView = 58.0f;
    cam->minAspect = 9.0f / 16.0f;
    const float reference = HorizontalFov(58.0f, 9.0f / 16.0f);
    struct Case {
        int w, h;
    } narrow[] = {{720, 1600}, {500, 1500}}, wide[] = {{540, 960}, {1080, 1920}, {1280, 720}, {1920, 1080}};
    for (const auto& c : narrow) {
        const float aspect = static_cast<float>(c.w) / static_cast<float>(c.h);
        EXPECT_GT(cam->VerticalFieldOfView(aspect), 58.0f) << c.w << "x" << c.h;
        EXPECT_NEAR(HorizontalFov(cam->VerticalFieldOfView(aspect), aspect), reference, 1e-4f) << c.w << "x" << c.h;
    }
    for (const auto& c : wide) {
        const float aspect = static_cast<float>(c.w) / static_cast<float>(c.h);
        EXPECT_FLOAT_EQ(cam->VerticalFieldOfView(aspect), 58.0f) << c.w << "x" << c.h;
    }
    // A point at the edge of the reference view stays at the edge in a taller window.
    const Vec3 edge(std::tan(reference * 0.5f) * 10.0f, 0.0f, 10.0f);
    EXPECT_NEAR(cam->WorldToScreenPoint(edge, 720, 1600).x, 720.0f, 0.05f);
    cam->minAspect = 0.0f;
    EXPECT_FLOAT_EQ(cam->VerticalFieldOfView(0.45f), 58.0f);
}

}  // namespace
}  // namespace cw
