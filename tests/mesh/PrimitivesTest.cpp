/*
 * Checks generated primitive meshes and the basic edits on Mesh. The closed shapes share one
 * parameterized test: a case supplies a maker, the analytic volume and the expected size, and the
 * mesh is validated before its edges, volume, bounds, winding and normals are compared. The open
 * plane, a lathe profile that is too short, and the version counter, normals, bounds and
 * validation of Mesh have tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/mesh/Primitives.h"
#include "tests/mesh/MeshTestUtil.h"

namespace cw {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct ClosedCase {
  std::string name;
  // Called in the test body, so registering the cases builds no mesh.
  std::function<std::shared_ptr<Mesh>()> make;
  double volume;     // analytic volume of the ideal shape
  // Multiplied by the volume to give the allowed error. Flat sides cut off part of a round shape:
  // a regular 64-gon inscribed in a circle has about 0.16 % less area, well inside the 1 % given
  // to the cylinder.
  double tolerance;  // relative, for the faceting
  Vec3 size;         // expected bounds size
  // By name: the default printer would dump the raw bytes, padding included.
  friend void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }
};

class ClosedPrimitive : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedPrimitive, IsClosedOutwardAndSized) {
  const ClosedCase& c = GetParam();
  auto m = c.make();
  // Fatal on failure, because the loops below index vertices and normals straight from the
  // triangle list.
  ASSERT_TRUE(m->Validate().empty()) << m->Validate();
  ASSERT_EQ(m->normals.size(), m->vertices.size());
  ASSERT_EQ(m->uv.size(), m->vertices.size());
  const auto& tris = m->Triangles(0);
  EXPECT_EQ(test::OpenEdges(m->vertices, tris), 0);
  EXPECT_NEAR(m->Volume(), c.volume, c.volume * c.tolerance);
  EXPECT_NEAR(m->bounds.Size().x, c.size.x, 1e-4);
  EXPECT_NEAR(m->bounds.Size().y, c.size.y, 1e-4);
  EXPECT_NEAR(m->bounds.Size().z, c.size.z, 1e-3);
  // Every triangle faces the way its vertex normals point, and normals are of unit length.
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    Vec3 a = m->vertices[tris[t]], b = m->vertices[tris[t + 1]], cc = m->vertices[tris[t + 2]];
    Vec3 face = glm::cross(b - a, cc - a);
    // A collapsed triangle has a zero cross product and so no direction; the strict comparison
    // below would fail on it.
    if (glm::length(face) < 1e-9f) continue;
    for (int k = 0; k < 3; ++k) EXPECT_GT(glm::dot(face, m->normals[tris[t + k]]), 0.0f) << c.name << " tri " << t / 3;
  }
  for (size_t i = 0; i < m->vertices.size(); ++i) {
    EXPECT_NEAR(glm::length(m->normals[i]), 1.0f, 1e-4f);
  }
}

// The capsule's height of 3 includes its caps, so a cylinder of length 2 and one whole sphere of
// radius 0.5 make up the volume. The lathe profile lists radius and height from axis to axis; it
// sweeps a cylinder of radius 1 and height 2, hence 2 * pi.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedPrimitive,
    ::testing::Values(
        ClosedCase{"box", [] { return Primitives::Box(Vec3(1, 2, 3)); }, 6.0, 1e-6, {1, 2, 3}},
        ClosedCase{"sphere", [] { return Primitives::Sphere(0.5f, 48, 32); }, 4.0 / 3.0 * kPi * 0.125, 0.02, {1, 1, 1}},
        ClosedCase{"capsule", [] { return Primitives::Capsule(0.5f, 3.0f, 48, 16); },
                   kPi * 0.25 * 2.0 + 4.0 / 3.0 * kPi * 0.125, 0.02, {1, 3, 1}},
        ClosedCase{"cylinder", [] { return Primitives::Cylinder(0.5f, 2.0f, 64); }, kPi * 0.25 * 2.0, 0.01, {1, 2, 1}},
        ClosedCase{"cone", [] { return Primitives::Cone(1.0f, 3.0f, 64); }, kPi * 3.0 / 3.0, 0.01, {2, 3, 2}},
        ClosedCase{"lathe vase",
                   [] { return Primitives::Lathe({{0, 0}, {1, 0}, {1, 2}, {0, 2}}, 64); },
                   kPi * 2.0, 0.01, {2, 2, 2}}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest takes only letters, digits and underscores in these names, so "lathe vase"
      // becomes "lathe_vase".
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(Primitives, PlaneFacesUpWithFullTextureRange) {
  auto m = Primitives::Plane(Vec2(4, 6), 3);
  EXPECT_EQ(m->vertices.size(), 16u);
  // Three cells a side give 4 * 4 = 16 vertices and 9 cells of two triangles, so 54 indices.
  EXPECT_EQ(m->Triangles(0).size(), 3u * 3 * 2 * 3);
  EXPECT_NEAR(m->bounds.Size().x, 4.0f, 1e-5f);
  EXPECT_NEAR(m->bounds.Size().z, 6.0f, 1e-5f);
  const auto& t = m->Triangles(0);
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vec3 n = glm::cross(m->vertices[t[i + 1]] - m->vertices[t[i]], m->vertices[t[i + 2]] - m->vertices[t[i]]);
    EXPECT_GT(n.y, 0.0f);
  }
  // Started at the opposite ends of the range, so both move to the exact extremes found in the
  // mesh.
  Vec2 lo(1), hi(0);
  for (Vec2 u : m->uv) {
    lo = glm::min(lo, u);
    hi = glm::max(hi, u);
  }
  EXPECT_EQ(lo, Vec2(0));
  EXPECT_EQ(hi, Vec2(1));
}

TEST(Primitives, LatheWithTooShortProfileIsEmpty) {
  auto m = Primitives::Lathe({{1, 0}}, 12);
  EXPECT_TRUE(m->vertices.empty());
  EXPECT_TRUE(m->Triangles(0).empty());
}

TEST(Mesh, EditsBumpVersionAndRecalculateNormalsFollowsWinding) {
  Mesh m;
  uint64_t v0 = m.Version();
  m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  m.SetTriangles({0, 1, 2});
  EXPECT_GT(m.Version(), v0);
  m.RecalculateNormals();
  // The edges from vertex 0 are +z and then +x, and z cross x is +y.
  for (Vec3 n : m.normals) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
  m.RecalculateBounds();
  EXPECT_EQ(m.bounds.center, Vec3(0.5f, 0.0f, 0.5f));
  uint64_t v1 = m.Version();
  // This write goes past the setters, so MarkChanged has to raise the version.
  m.vertices[0].y = 1;
  m.MarkChanged();
  EXPECT_GT(m.Version(), v1);
}

TEST(Mesh, ValidateNamesTheBrokenIndex) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m.SetTriangles({0, 1, 7});
  // Index 2 is the position in the list; 7 is the value stored there, with only three vertices
  // present.
  EXPECT_EQ(m.Validate(), "triangle list 0 index 2 uses vertex 7 of 3");
  m.SetTriangles({0, 1});
  EXPECT_NE(m.Validate().find("not a multiple of 3"), std::string::npos);
  m.RecalculateNormals();  // broken lists are skipped, never read out of range
  // There is still one normal per vertex, even though the only list was skipped.
  EXPECT_EQ(m.normals.size(), 3u);
}

}  // namespace
}  // namespace cw
