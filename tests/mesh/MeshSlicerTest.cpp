#include <gtest/gtest.h>

#include "engine/mesh/MeshSlicer.h"
#include "engine/mesh/Primitives.h"
#include "tests/mesh/MeshTestUtil.h"
#include "tests/support/CaseNames.h"

namespace cw {
namespace {

int Tris(const SliceResult& r) { return static_cast<int>(r.triangles.size() / 3); }

// Unit cube cut by y = 0: top and bottom faces stay whole; each side face's two triangles both cross,
// each giving one triangle to one side and a quad (two triangles) to the other: 2 + 4 * 3 = 14 a side.
// Eight cut segments, so a filled cap adds eight fan triangles.
struct CubeCase {
  bool fill;
  int trisPerSide;
  int openEdges;
  // Readable names; the default printer would dump the raw bytes, padding included.
  friend void PrintTo(const CubeCase& c, std::ostream* os) {
    *os << (c.fill ? "filled" : "open") << ", " << c.trisPerSide << " per side";
  }
};

class CubeThroughMiddle : public ::testing::TestWithParam<CubeCase> {};

TEST_P(CubeThroughMiddle, CountsAndClosure) {
  const CubeCase c = GetParam();
  auto cube = Primitives::Box(Vec3(1));
  MeshSlicer slicer(256);
  ASSERT_TRUE(slicer.Slice(*cube, Plane::FromNormalAndPoint(kUp, Vec3(0)), c.fill));
  for (const SliceResult* r : {&slicer.Positive(), &slicer.Negative()}) {
    EXPECT_EQ(Tris(*r), c.trisPerSide);
    EXPECT_EQ(r->normals.size(), r->vertices.size());
    EXPECT_EQ(r->uv.size(), r->vertices.size());
    EXPECT_EQ(test::OpenEdges(r->vertices, r->triangles), c.openEdges);
    if (c.fill) {
      EXPECT_NEAR(test::Volume(r->vertices, r->triangles), 0.5, 1e-5);
    }
  }
  for (Vec3 p : slicer.Positive().vertices) EXPECT_GE(p.y, 0.0f);
  for (Vec3 p : slicer.Negative().vertices) EXPECT_LE(p.y, 0.0f);
}

// Open cut: the rim of the cut is the 8 segments around the square.
INSTANTIATE_TEST_SUITE_P(Fill, CubeThroughMiddle,
                         ::testing::Values(CubeCase{true, 22, 0}, CubeCase{false, 14, 8}),
                         cw::test::CaseName());

TEST(MeshSlicer, CapFacesOutOfEachPiece) {
  auto cube = Primitives::Box(Vec3(1));
  MeshSlicer slicer(64);
  ASSERT_TRUE(slicer.Slice(*cube, Plane::FromNormalAndPoint(Vec3(1, 1, 0), Vec3(0.1f, 0, 0)), true));
  struct Side {
    const SliceResult* r;
    Vec3 capNormal;
  };
  const Vec3 n = glm::normalize(Vec3(1, 1, 0));
  for (Side s : {Side{&slicer.Positive(), -n}, Side{&slicer.Negative(), n}}) {
    int capTris = 0;
    const auto& t = s.r->triangles;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      if (glm::dot(s.r->normals[t[i]], s.capNormal) < 0.999f) continue;
      Vec3 a = s.r->vertices[t[i]], b = s.r->vertices[t[i + 1]], c = s.r->vertices[t[i + 2]];
      Vec3 face = glm::cross(b - a, c - a);
      if (glm::length(face) < 1e-9f) continue;
      EXPECT_GT(glm::dot(face, s.capNormal), 0.0f);
      ++capTris;
    }
    EXPECT_GT(capTris, 0);
    EXPECT_EQ(test::OpenEdges(s.r->vertices, t), 0);
  }
  EXPECT_NEAR(test::Volume(slicer.Positive().vertices, slicer.Positive().triangles) +
                  test::Volume(slicer.Negative().vertices, slicer.Negative().triangles),
              1.0, 1e-5);
}

TEST(MeshSlicer, PlaneMissingTheMeshReportsNoCutAndKeepsResults) {
  auto cube = Primitives::Box(Vec3(1));
  MeshSlicer slicer(64);
  EXPECT_FALSE(slicer.Slice(*cube, Plane::FromNormalAndPoint(kUp, Vec3(0, 2, 0)), false));
  EXPECT_TRUE(slicer.Positive().vertices.empty());
  EXPECT_TRUE(slicer.Negative().vertices.empty());
  ASSERT_TRUE(slicer.Slice(*cube, Plane::FromNormalAndPoint(kUp, Vec3(0)), false));
  const size_t before = slicer.Positive().triangles.size();
  EXPECT_FALSE(slicer.Slice(*cube, Plane::FromNormalAndPoint(kRight, Vec3(-3, 0, 0)), true));
  EXPECT_EQ(slicer.Positive().triangles.size(), before);
  EXPECT_EQ(Tris(slicer.Negative()), 14);
}

TEST(MeshSlicer, PlaneThroughAVertexAddsNoPointThere) {
  // One triangle; the plane x = 0 passes through its apex (0, 1, 0) and splits the base edge.
  Mesh m;
  m.SetVertices({{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  m.SetUVs({{0, 0}, {0.5f, 1}, {1, 0}});
  m.SetTriangles({0, 1, 2});
  MeshSlicer slicer(8);
  ASSERT_TRUE(slicer.Slice(m, Plane::FromNormalAndPoint(kRight, Vec3(0)), false));
  const SliceResult& p = slicer.Positive();
  const SliceResult& n = slicer.Negative();
  // Each side: the apex, one base corner and the new midpoint of the base.
  ASSERT_EQ(Tris(p), 1);
  ASSERT_EQ(Tris(n), 1);
  EXPECT_EQ(p.vertices.size(), 3u);
  EXPECT_EQ(n.vertices.size(), 3u);
  for (const SliceResult* r : {&p, &n}) {
    bool hasMid = false;
    for (size_t i = 0; i < r->vertices.size(); ++i) {
      if (glm::length(r->vertices[i]) < 1e-6f) {
        hasMid = true;
        EXPECT_NEAR(r->uv[i].x, 0.5f, 1e-6f);  // interpolated along the base
        EXPECT_NEAR(r->uv[i].y, 0.0f, 1e-6f);
        EXPECT_NEAR(r->normals[i].z, -1.0f, 1e-6f);
      }
    }
    EXPECT_TRUE(hasMid);
    // Winding kept: still facing -z.
    Vec3 a = r->vertices[r->triangles[0]], b = r->vertices[r->triangles[1]], c = r->vertices[r->triangles[2]];
    EXPECT_LT(glm::cross(b - a, c - a).z, 0.0f);
  }
}

TEST(MeshSlicer, TriangleTouchingThePlaneAtOneCornerStaysWhole) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {0, 2, 1}});
  m.SetTriangles({0, 1, 2, 0, 3, 4});
  MeshSlicer slicer(8);
  // Triangle 0 lies below y = 0 except its corner on the plane; triangle 1 lies above.
  EXPECT_FALSE(slicer.Slice(m, Plane::FromNormalAndPoint(kUp, Vec3(0)), false));
  EXPECT_EQ(Tris(slicer.Negative()), 1);
  EXPECT_EQ(Tris(slicer.Positive()), 1);
}

TEST(MeshSlicer, ReadsOnlyTheFirstListAndSkipsBrokenIndices) {
  auto cube = Primitives::Box(Vec3(1));
  Mesh m = *cube;
  m.submeshes[0].insert(m.submeshes[0].end(), {0, 1, 999});
  m.submeshes.push_back({0, 1, 2});
  MeshSlicer slicer(16);
  ASSERT_TRUE(slicer.Slice(m, Plane::FromNormalAndPoint(kUp, Vec3(0)), false));
  EXPECT_EQ(Tris(slicer.Positive()) + Tris(slicer.Negative()), 28);
}

}  // namespace
}  // namespace cw
