// The track slab geometry: counts, ring layout, winding, closed paths and the flat-surface option.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/path/PathHolder.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "track/TrackMeshArrays.h"

using cw::Vec3;

namespace {

// Checks the arrays that TrackMeshArrays::Build returns for small paths whose result can be worked
// out by hand. MakePath prepares a path, Build turns each path vertex into a ring of eight
// vertices, and the three index lists for top, underside and sides join neighbouring rings.
// Triangle direction is tested through Front, and exact index lists pin the order within a
// stretch. Those lists matter because the winding decides which way a face points.
class TrackMeshArraysTest : public testing::Test {
 protected:
  // The defaults give an open, planar path without banking. The rolls are in degrees and are given
  // one per point by the test that uses them.
  cw::PathHolder* MakePath(std::vector<Vec3> points, bool closed = false, cw::PathSpace space = cw::PathSpace::Planar,
                           std::vector<float> rolls = {}) {
    auto* h = cw::SceneObject::Create("Track")->AddComponent<cw::PathHolder>();
    h->points = std::move(points);
    h->closed = closed;
    h->space = space;
    h->rolls = std::move(rolls);
    h->spacing = 1.0f;
    h->MarkChanged();
    return h;
  }
  // The front of triangle (a, b, c): clockwise as seen from the front in our frame.
  static Vec3 Front(const TrackMeshArrays& m, const std::vector<uint32_t>& list, size_t tri) {
    // For the first top triangle (0, 8, 1), b - a runs along +z and c - a along +x, and their
    // cross product points to +y, out of the road. A triangle without area gives a zero vector and
    // so fails the strict comparisons in the tests.
    const Vec3 a = m.vertices[list[3 * tri]], b = m.vertices[list[3 * tri + 1]], c = m.vertices[list[3 * tri + 2]];
    return glm::cross(b - a, c - a);
  }
  cw::World world;
};

TEST_F(TrackMeshArraysTest, OpenPathCountsAndWinding) {
  cw::PathHolder* path = MakePath({{0, 0, 0}, {0, 0, 10}});
  const int n = path->VertexCount();
  ASSERT_GE(n, 2);
  const TrackMeshArrays m = TrackMeshArrays::Build(*path, 2.0f, 0.5f, false);
  // A ring has four corners, each stored twice, because the horizontal faces and the walls need
  // different normals at the same position.
  EXPECT_EQ(m.vertices.size(), 8u * n);
  EXPECT_EQ(m.normals.size(), 8u * n);
  EXPECT_EQ(m.uv.size(), 8u * n);
  EXPECT_EQ(m.top.size(), 6u * (n - 1));        // 2(N-1) triangles
  EXPECT_EQ(m.underside.size(), 6u * (n - 1));  // 2(N-1) triangles
  EXPECT_EQ(m.sides.size(), 12u * (n - 1));     // 4(N-1) triangles

  for (size_t t = 0; t < m.top.size() / 3; ++t) EXPECT_GT(Front(m, m.top, t).y, 0.0f) << "top " << t;
  for (size_t t = 0; t < m.underside.size() / 3; ++t) EXPECT_LT(Front(m, m.underside, t).y, 0.0f) << "under " << t;
  // Per ring: two left-wall triangles facing -x, then two right-wall triangles facing +x.
  for (size_t t = 0; t < m.sides.size() / 3; ++t) {
    const float x = Front(m, m.sides, t).x;
    if (t % 4 < 2) EXPECT_LT(x, 0.0f) << "side " << t;
    else EXPECT_GT(x, 0.0f) << "side " << t;
  }
}

TEST_F(TrackMeshArraysTest, RingLayoutFollowsThePath) {
  cw::PathHolder* path = MakePath({{0, 0, 0}, {0, 0, 10}});
  const TrackMeshArrays m = TrackMeshArrays::Build(*path, -2.0f, 0.5f, false);  // sign of the width is ignored
  const int last = path->VertexCount() - 1;
  for (int i : {0, last}) {
    const size_t v = 8 * static_cast<size_t>(i);
    const Vec3 p = path->Point(i);
    // The order within a ring is top left, top right, bottom left, bottom right, and the index
    // lists below depend on it.
    EXPECT_NEAR(m.vertices[v + 0].x, p.x - 2.0f, 1e-4f);
    EXPECT_NEAR(m.vertices[v + 1].x, p.x + 2.0f, 1e-4f);
    EXPECT_NEAR(m.vertices[v + 2].y, p.y - 0.5f, 1e-4f);
    EXPECT_NEAR(m.vertices[v + 3].y, p.y - 0.5f, 1e-4f);
    // Entries 4 to 7 repeat the four corners for the walls, with normals pointing sideways.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.vertices[v + 4 + k], m.vertices[v + k]);
    EXPECT_EQ(m.normals[v + 0], cw::kUp);
    EXPECT_EQ(m.normals[v + 2], -cw::kUp);
    EXPECT_NEAR(m.normals[v + 4].x, -1.0f, 1e-5f);
    EXPECT_NEAR(m.normals[v + 5].x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.uv[v + 0].y, path->Time(i));
    EXPECT_FLOAT_EQ(m.uv[v + 1].x, 1.0f);
    // Only the two top vertices carry texture coordinates: x goes across the road and y is the
    // path's time, from 0 at the start to 1 at the end.
    for (int k = 2; k < 8; ++k) EXPECT_EQ(m.uv[v + k], cw::Vec2(0.0f)) << "entry " << k;
  }
  EXPECT_FLOAT_EQ(m.uv[0].y, 0.0f);
  EXPECT_FLOAT_EQ(m.uv[8 * static_cast<size_t>(last)].y, 1.0f);
  // Top of ring 0: (A0, A1, B0) and (B0, A1, B1).
  const std::vector<uint32_t> ring0(m.top.begin(), m.top.begin() + 6);
  // Ring 0 starts at index 0 and ring 1 at index 8, so A0 and B0 are 0 and 1, and A1 and B1 are 8
  // and 9.
  EXPECT_EQ(ring0, (std::vector<uint32_t>{0, 8, 1, 1, 8, 9}));
  const std::vector<uint32_t> under0(m.underside.begin(), m.underside.begin() + 6);
  // The underside uses the bottom corners 2, 3, 10 and 11 in the opposite turning direction, which
  // makes it face down.
  EXPECT_EQ(under0, (std::vector<uint32_t>{11, 10, 3, 3, 10, 2}));
}

TEST_F(TrackMeshArraysTest, NegativeThicknessPutsTheBottomAboveTheTop) {
  cw::PathHolder* path = MakePath({{0, 0, 0}, {0, 0, 10}});
  const TrackMeshArrays m = TrackMeshArrays::Build(*path, 1.0f, -0.3f, false);
  // The bottom is placed at the path's height minus the thickness, so -0.3 raises it by 0.3.
  EXPECT_NEAR(m.vertices[2].y - m.vertices[0].y, 0.3f, 1e-5f);
}

TEST_F(TrackMeshArraysTest, ClosedPathJoinsTheLastRingToTheFirst) {
  cw::PathHolder* path = MakePath({{0, 0, 0}, {20, 0, 20}, {0, 0, 40}, {-20, 0, 20}}, true);
  const int n = path->VertexCount();
  ASSERT_TRUE(path->IsClosed());
  const TrackMeshArrays m = TrackMeshArrays::Build(*path, 1.0f, 0.2f, false);
  EXPECT_EQ(m.top.size(), 6u * n);  // 2N triangles
  EXPECT_EQ(m.underside.size(), 6u * n);
  EXPECT_EQ(m.sides.size(), 12u * n);  // 4N triangles
  // Index of the last ring's first vertex. The ring after it is ring 0, so its indices wrap to 0
  // to 7 instead of continuing at base + 8.
  const uint32_t base = 8u * (n - 1);
  const std::vector<uint32_t> lastTop(m.top.end() - 6, m.top.end());
  // The same pattern as 0, 8, 1, 1, 8, 9 on an ordinary stretch, with base in place of 0 and 0 in
  // place of 8.
  EXPECT_EQ(lastTop, (std::vector<uint32_t>{base, 0, base + 1, base + 1, 0, 1}));
  const std::vector<uint32_t> lastSides(m.sides.end() - 12, m.sides.end());
  // The left wall comes first and uses entries 4 and 6 of both rings; the right wall follows with
  // 5 and 7.
  EXPECT_EQ(lastSides, (std::vector<uint32_t>{base + 4, base + 6, 6, 4, base + 4, 6, base + 5, 7, base + 7, 5, 7,
                                              base + 5}));
  // An index that did not wrap would land at or beyond 8n, past the end of the vertices.
  for (uint32_t index : m.sides) EXPECT_LT(index, 8u * n);
}

// A banked 3D path: its own normals tilt the surface; flattenSurface keeps every top normal on the path's up.
TEST_F(TrackMeshArraysTest, FlattenSurfaceKeepsA3DPathLevel) {
  // The path rises by 1 and rolls by 30 degrees at its middle point, with no roll at the ends.
  cw::PathHolder* path =
      MakePath({{0, 0, 0}, {0, 1, 20}, {0, 0, 40}}, false, cw::PathSpace::ThreeD, {0.0f, 30.0f, 0.0f});
  ASSERT_TRUE(path->Is3D());
  const TrackMeshArrays banked = TrackMeshArrays::Build(*path, 1.0f, 0.2f, false);
  const TrackMeshArrays flat = TrackMeshArrays::Build(*path, 1.0f, 0.2f, true);
  bool anyTilted = false;
  for (int i = 0; i < path->VertexCount(); ++i) {
    const size_t v = 8 * static_cast<size_t>(i);
    EXPECT_EQ(flat.normals[v], path->Up());
    EXPECT_EQ(flat.normals[v + 1], path->Up());
    // Height may still change from ring to ring as the path climbs; only the left and right edges
    // of one ring must match.
    EXPECT_NEAR(flat.vertices[v].y, flat.vertices[v + 1].y, 1e-4f) << "vertex " << i << " banks";
    // One clearly tilted ring is enough, since the bank fades to nothing at both ends. Without
    // this check the level result could pass on a path that never banked.
    if (std::fabs(banked.normals[v].x) > 0.1f) anyTilted = true;
  }
  EXPECT_TRUE(anyTilted);
}

TEST_F(TrackMeshArraysTest, FlattenSurfaceHasNoEffectOnAPlanarPath) {
  cw::PathHolder* path = MakePath({{0, 0, 0}, {10, 0, 20}, {0, 0, 40}});
  const TrackMeshArrays a = TrackMeshArrays::Build(*path, 1.5f, 0.2f, false);
  const TrackMeshArrays b = TrackMeshArrays::Build(*path, 1.5f, 0.2f, true);
  // A failure stops the test here, because the loop indexes both results with the size of the
  // first.
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    EXPECT_NEAR(glm::length(a.vertices[i] - b.vertices[i]), 0.0f, 1e-4f) << i;
    EXPECT_NEAR(glm::length(a.normals[i] - b.normals[i]), 0.0f, 1e-4f) << i;
  }
}

}  // namespace
