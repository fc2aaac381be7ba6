/*
 * Checks the arithmetic under the UI with plain values and no World: the canvas scale and area for
 * a window, a child's rectangle inside its parent, 2D affine transforms, and the outline of a
 * partly filled image. Tables of cases drive most of the tests, with expected numbers that can be
 * worked out by hand. Rectangles have y growing upwards, and fill outlines lie in a unit square,
 * so the area of an outline equals the share of the image that is filled.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/ImageMesh.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UiAffine.h"

namespace cw {
namespace {

struct ScaleCase {
    Vec2 window;
    // 0 follows the width, 1 the height, and values between blend the two ratios by their
    // logarithms. For a 540x1920 window at 0.5 the ratios are 0.5 and 1, and sqrt(0.5 * 1) =
    // 0.7071. For 2160x960 they are 2 and 0.5, which give 1, where a plain average would give
    // 1.25.
    float match;
    float expected;
};

TEST(CanvasScaleTest, FollowsWidthHeightOrTheirLogMean) {
    const Vec2 ref(1080.0f, 1920.0f);
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},  {{540, 960}, 0.0f, 0.5f},  {{540, 960}, 1.0f, 0.5f},
        {{1080, 2400}, 0.0f, 1.0f},  {{1080, 2400}, 1.0f, 1.25f},
        {{2160, 960}, 0.5f, 1.0f},  // twice as wide, half as tall: the log mean keeps the scale
        {{540, 1920}, 0.5f, 0.70710678f},
        {{1080, 1920}, 7.0f, 1.0f},  // match outside 0..1 is clamped
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(RectLayout::CanvasScale(c.window, ref, c.match), c.expected, 1e-5f)
            << c.window.x << "x" << c.window.y << " match " << c.match;
    }
    EXPECT_FLOAT_EQ(RectLayout::CanvasScale(Vec2(0, 0), ref, 0.0f), 1.0f);  // no window yet
}

// The five window shapes the game is shown in, and a square: a portrait column wherever the window is
// wider than 9:16, the whole window (following the width) where it is narrower.
TEST(CanvasAreaTest, WiderWindowsKeepAPortraitColumn) {
    const Vec2 ref(1080.0f, 1920.0f);
    struct Case {
        Vec2 window;
        float scale;
        // In canvas units, that is window pixels divided by the scale. At 1280x720 the height sets
        // the scale, 720 / 1920 = 0.375, so the window is 1280 / 0.375 = 3413.33 units wide and
        // the 1080-unit column starts at (3413.33 - 1080) / 2 = 1166.67.
        float areaMinX, areaMaxX, windowMaxX, windowMaxY;
    } cases[] = {
        {{540, 960}, 0.5f, 0, 1080, 1080, 1920},
        {{1080, 1920}, 1.0f, 0, 1080, 1080, 1920},
        {{720, 1600}, 720.0f / 1080, 0, 1080, 1080, 2400},  // taller than 9:16: more room top to bottom
        {{1280, 720}, 0.375f, 1166.6667f, 2246.6667f, 3413.3333f, 1920},
        {{1920, 1080}, 0.5625f, 1166.6667f, 2246.6667f, 3413.3333f, 1920},
        {{1000, 1000}, 1000.0f / 1920, 420, 1500, 1920, 1920},
    };
    for (const auto& c : cases) {
        const auto f = RectLayout::CanvasArea(c.window, ref, 0.0f, true);
        const std::string at = std::to_string(c.window.x) + "x" + std::to_string(c.window.y);
        EXPECT_NEAR(f.scale, c.scale, 1e-5f) << at;
        EXPECT_NEAR(f.area.min.x, c.areaMinX, 1e-2f) << at;
        EXPECT_NEAR(f.area.max.x, c.areaMaxX, 1e-2f) << at;
        EXPECT_FLOAT_EQ(f.area.min.y, 0.0f) << at;
        // The column is narrowed only sideways, so its top is the window's top.
        EXPECT_NEAR(f.area.max.y, c.windowMaxY, 1e-2f) << at;
        EXPECT_NEAR(f.window.max.x, c.windowMaxX, 1e-2f) << at;
        EXPECT_NEAR(f.window.max.y, c.windowMaxY, 1e-2f) << at;
        // Without the column the canvas is the whole window at the plain scale.
        const auto plain = RectLayout::CanvasArea(c.window, ref, 0.0f, false);
        EXPECT_FLOAT_EQ(plain.scale, RectLayout::CanvasScale(c.window, ref, 0.0f)) << at;
        EXPECT_FLOAT_EQ(plain.area.min.x, 0.0f) << at;
        EXPECT_FLOAT_EQ(plain.area.max.x, plain.window.max.x) << at;
    }
}

struct RectCase {
    const char* name;
    // size is added to the span between the anchors, so it is the whole size when they coincide
    // and an inset when they stretch: -40 on a 1000-unit parent leaves 960, from 20 to 980. The
    // pivot is the point of the child that pos places: with the top-left corner as anchor and
    // pivot, (0, 2000) + (30, -30) puts that corner at (30, 1970).
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Vec2 expectMin, expectMax;
};

TEST(ChildRectTest, AnchorsPivotPositionAndSize) {
    const UiRectArea parent{Vec2(0, 0), Vec2(1000, 2000)};
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 975}, {550, 1025}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {460, 955}, {560, 1005}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1000, 2000}},
        {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {980, 1980}},
        {"top left corner", {0, 1}, {0, 1}, {0, 1}, {30, -30}, {200, 100}, {30, 1870}, {230, 1970}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {0, 10}, {1000, 90}},
        {"pivot corner", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {100, 100}, {400, 900}, {500, 1000}},
    };
    for (const auto& c : cases) {
        const UiRectArea r = RectLayout::ChildRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        EXPECT_NEAR(r.min.x, c.expectMin.x, 1e-3f) << c.name;
        EXPECT_NEAR(r.min.y, c.expectMin.y, 1e-3f) << c.name;
        EXPECT_NEAR(r.max.x, c.expectMax.x, 1e-3f) << c.name;
        EXPECT_NEAR(r.max.y, c.expectMax.y, 1e-3f) << c.name;
    }
}

TEST(UiAffineTest, InverseUndoesAndZeroScaleHasNone) {
    const UiAffine a = UiAffine::Translation(Vec2(5, 7)) * UiAffine::Rotation(30.0f) * UiAffine::Scale(Vec2(2, 3));
    UiAffine inv;
    ASSERT_TRUE(a.Invert(inv));
    const Vec2 p(13.0f, -4.0f);
    const Vec2 back = inv.Apply(a.Apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    // A zero scale maps every point to one, so nothing can undo it and Invert reports false.
    EXPECT_FALSE(UiAffine::Scale(Vec2(0.0f)).Invert(inv));
    // Angles are in degrees, and a positive turn takes the x axis towards the y axis.
    const Vec2 turned = UiAffine::Rotation(90.0f).Apply(Vec2(1, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
}

// Shoelace formula; the modulo joins the last point to the first. The sum's sign depends on the
// winding, so the absolute value lets outlines run either way. The unit square sums to 2, giving
// 1. The outline must not cross itself.
float PolygonArea(const std::vector<Vec2>& pts) {
    float a = 0.0f;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::abs(a) * 0.5f;
}

struct FillCase {
    FillMethod method;
    float amount;
    int origin;
    float expectArea;
};

// None ignores the amount and keeps the full square. Amounts outside 0..1 are clamped: 1.7 fills
// everything and -0.5 nothing. The origin moves the filled part without changing its area.
TEST(ImageFillTest, FilledAreaFollowsTheClampedAmount) {
    const FillCase cases[] = {
        {FillMethod::None, 0.3f, 0, 1.0f},        {FillMethod::Horizontal, 0.25f, 0, 0.25f},
        {FillMethod::Horizontal, 0.25f, 1, 0.25f}, {FillMethod::Vertical, 0.6f, 0, 0.6f},
        {FillMethod::Vertical, 1.7f, 1, 1.0f},    {FillMethod::Horizontal, -0.5f, 0, 0.0f},
        {FillMethod::Radial360, 0.125f, 0, 0.125f}, {FillMethod::Radial360, 0.25f, 2, 0.25f},
        {FillMethod::Radial360, 0.5f, 1, 0.5f},   {FillMethod::Radial360, 0.75f, 3, 0.75f},
        {FillMethod::Radial360, 1.0f, 0, 1.0f},   {FillMethod::Radial360, 0.0f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        const auto shape = ImageMesh::FilledShape(ImageFill{c.method, c.amount, c.origin, true});
        // An outline with fewer than three points encloses nothing, so an empty fill may return
        // any such list.
        const float area = shape.size() >= 3 ? PolygonArea(shape) : 0.0f;
        EXPECT_NEAR(area, c.expectArea, 1e-4f) << static_cast<int>(c.method) << " amount " << c.amount;
    }
}

TEST(ImageFillTest, HorizontalFillGrowsFromItsOrigin) {
    const auto fromLeft = ImageMesh::FilledShape(ImageFill{FillMethod::Horizontal, 0.3f, 0, true});
    const auto fromRight = ImageMesh::FilledShape(ImageFill{FillMethod::Horizontal, 0.3f, 1, true});
    // Each starts at the far end from its expected value, so an empty outline fails the checks
    // below.
    float leftMax = 0.0f, rightMin = 1.0f;
    for (Vec2 p : fromLeft) leftMax = std::max(leftMax, p.x);
    for (Vec2 p : fromRight) rightMin = std::min(rightMin, p.x);
    EXPECT_NEAR(leftMax, 0.3f, 1e-6f);
    EXPECT_NEAR(rightMin, 0.7f, 1e-6f);
}

TEST(ImageFillTest, RadialFillStartsAtTheOriginSideAndTurnsClockwise) {
    // From the bottom, a quarter turn clockwise (as seen on screen) covers the bottom-left quarter.
    const auto q = ImageMesh::FilledShape(ImageFill{FillMethod::Radial360, 0.25f, 0, true});
    for (Vec2 p : q) {
        EXPECT_LE(p.x, 0.5f + 1e-5f);
        EXPECT_LE(p.y, 0.5f + 1e-5f);
    }
    const auto ccw = ImageMesh::FilledShape(ImageFill{FillMethod::Radial360, 0.25f, 0, false});
    // Turning the other way from the bottom covers the right side instead.
    for (Vec2 p : ccw) EXPECT_GE(p.x, 0.5f - 1e-5f);
}

}  // namespace
}  // namespace cw
