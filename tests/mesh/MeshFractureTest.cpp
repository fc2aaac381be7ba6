/*
 * Splits solid shapes into a given number of pieces and checks that each piece is a valid, closed
 * mesh with volume, and that the pieces together fill the original. One parameterised test takes
 * its shapes and piece counts from a table, while a plain test covers an empty mesh and a split
 * into one piece.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/mesh/MeshFracture.h"
#include "engine/mesh/Primitives.h"
#include "tests/mesh/MeshTestUtil.h"

namespace cw {
namespace {

struct FractureCase {
  const char* name;
  // A function rather than a mesh, so the shape is built when the test runs and not while the
  // cases are being registered.
  std::shared_ptr<Mesh> (*make)();
  int pieces;
  // By name; the default printer would dump the raw bytes, padding included.
  friend void PrintTo(const FractureCase& c, std::ostream* os) { *os << c.name; }
};

class Fracture : public ::testing::TestWithParam<FractureCase> {};

TEST_P(Fracture, PiecesAreClosedAndKeepTheVolume) {
  // A fixed seed makes everything drawn from Random repeat from run to run, so a failing case can
  // be reproduced.
  Random::Seed(1234);
  auto mesh = GetParam().make();
  MeshFracture fracture;
  auto pieces = fracture.Split(*mesh, GetParam().pieces);
  ASSERT_EQ(static_cast<int>(pieces.size()), GetParam().pieces);
  double total = 0;
  for (const auto& p : pieces) {
    ASSERT_TRUE(p->Validate().empty());
    EXPECT_FALSE(p->Triangles(0).empty());
    double v = p->Volume();
    EXPECT_GT(v, 0.0);
    total += v;
    EXPECT_EQ(test::OpenEdges(p->vertices, p->Triangles(0)), 0);
  }
  // Lost or overlapping parts would change the sum; one percent of the original is allowed for
  // rounding.
  EXPECT_NEAR(total, mesh->Volume(), std::abs(mesh->Volume()) * 0.01);
}

std::shared_ptr<Mesh> Cube() { return Primitives::Box(Vec3(2, 1, 3)); }
std::shared_ptr<Mesh> Vase() {
  // The profile starts and ends at radius 0, which closes the turned shape at the bottom and the
  // top.
  return Primitives::Lathe({{0, 0}, {0.3f, 0}, {0.5f, 0.4f}, {0.45f, 0.9f}, {0.2f, 1.2f}, {0.3f, 1.4f}, {0, 1.4f}}, 32);
}
std::shared_ptr<Mesh> Ball() { return Primitives::Sphere(0.5f, 24, 16); }

INSTANTIATE_TEST_SUITE_P(Shapes, Fracture,
                         ::testing::Values(FractureCase{"cube", &Cube, 8}, FractureCase{"vase", &Vase, 12},
                                           FractureCase{"ball", &Ball, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fracture, FlatOrEmptyMeshGivesWhatItCan) {
  MeshFracture fracture;
  Mesh empty;
  EXPECT_TRUE(fracture.Split(empty, 4).empty());
  auto pieces = fracture.Split(*Primitives::Box(Vec3(1)), 1);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0]->Volume(), 1.0, 1e-6);
}

}  // namespace
}  // namespace cw
