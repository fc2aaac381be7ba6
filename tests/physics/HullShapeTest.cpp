// HullShape must answer exactly as Bullet's own hull: the same support point for every direction
// (ties, scaling and degenerate directions included), and so the same simulation step for step.
#include "engine/physics/colliders/HullShape.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace cw::test {
namespace {

// Compares the raw bytes of x, y and z, so 0.0 and -0.0 count as different while a NaN matches a
// NaN of the same bit pattern; operator== would judge both the other way. The fourth float is
// padding and is left out.
bool SameBits(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0;
}

// A prism of `sides` around y (a column piece), shifted and turned a little so no corner is special.
std::vector<btVector3> Column(int sides, float radius, float height) {
  std::vector<btVector3> points;
  // The whole ring at y = 0 goes in before the one at `height`, giving 2 * sides points: 26 for 13
  // sides, 40 for 20.
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < sides; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides) + 0.1f;
      points.emplace_back(radius * std::cos(a) + 0.03f, y ? height : 0.0f, radius * std::sin(a) - 0.02f);
    }
  }
  return points;
}

// `h` is half the edge. The low three bits of i choose the signs of x, y and z, so i = 6 gives
// (-h, h, h). WithRepeats picks corners by this order.
std::vector<btVector3> Cube(float h) {
  std::vector<btVector3> points;
  for (int i = 0; i < 8; ++i) points.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
  return points;
}

// Both shapes built the way MeshCollider builds its hulls.
template <typename Shape>
std::unique_ptr<Shape> Build(const std::vector<btVector3>& points) {
  auto s = std::make_unique<Shape>();
  // Passing false puts off the bounds update on each point, so recalcLocalAabb must follow once
  // all of them are in.
  for (const btVector3& p : points) s->addPoint(p, false);
  s->recalcLocalAabb();
  s->setMargin(0.01f);
  // Only HullShape has TakePoints, and `if constexpr` keeps the call from being compiled for
  // Bullet's type. It comes last, when the point list is complete.
  if constexpr (std::is_same_v<Shape, HullShape>) s->TakePoints();
  return s;
}

struct HullCase {
  const char* name;
  std::vector<btVector3> points;
  btVector3 scaling;
  friend void PrintTo(const HullCase& c, std::ostream* os) { *os << c.name; }
};

class HullShapeSupport : public ::testing::TestWithParam<HullCase> {};

// Bullet's own hull serves as the reference, so no expected points are written down. Scaling is
// set after Build, which means HullShape has to honour a scale that arrives after TakePoints.
TEST_P(HullShapeSupport, SamePointAsBulletsHullForEveryDirection) {
  const HullCase& c = GetParam();
  auto mine = Build<HullShape>(c.points);
  auto bullets = Build<btConvexHullShape>(c.points);
  mine->setLocalScaling(c.scaling);
  bullets->setLocalScaling(c.scaling);
  // Bullet's non-virtual support functions switch on the shape type. A custom type falls through
  // to the virtual call, whereas the convex hull type would run Bullet's built-in search and never
  // reach HullShape's.
  ASSERT_EQ(mine->getShapeType(), CUSTOM_POLYHEDRAL_SHAPE_TYPE);
  ASSERT_TRUE(HullShape::Is(mine.get()));
  ASSERT_FALSE(HullShape::Is(bullets.get()));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The axes and diagonals meet whole faces and edges (ties); the rest are random, some tiny or huge.
  std::vector<btVector3> dirs = {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1},
                                 {1, 1, 0}, {1, -1, 1}, {0, 0, 0}, {-0.0f, 0, -0.0f}, {nan, 0, 0},
                                 {nan, nan, nan}, {inf, 0, 0}, {-inf, inf, 0}, {1e-30f, 0, 0}, {3e30f, -2e30f, 1e30f}};
  // The fixed seed gives the same directions on every run of a build, so a failure can be
  // repeated.
  std::mt19937 random(15);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 4000; ++i) {
    const float size = i % 3 == 0 ? 1e-3f : (i % 3 == 1 ? 1.0f : 1e4f);
    dirs.emplace_back(unit(random) * size, unit(random) * size, unit(random) * size);
    // Snapped to a coarse grid, so many directions are exactly square to a face of the box cases.
    dirs.emplace_back(std::round(unit(random) * 2.0f), std::round(unit(random) * 2.0f), std::round(unit(random) * 2.0f));
  }
  for (const btVector3& d : dirs) {
    const btVector3 want = bullets->localGetSupportVertexWithoutMarginNonVirtual(d);
    const btVector3 got = mine->localGetSupportVertexWithoutMarginNonVirtual(d);
    ASSERT_TRUE(SameBits(want, got)) << "direction (" << d.x() << ", " << d.y() << ", " << d.z() << "): Bullet ("
                                     << want.x() << ", " << want.y() << ", " << want.z() << "), ours (" << got.x()
                                     << ", " << got.y() << ", " << got.z() << ")";
    // This variant normalises the direction and pushes the point out along it by the margin, so it
    // also depends on both shapes having the same margin.
    ASSERT_TRUE(SameBits(bullets->localGetSupportVertexNonVirtual(d), mine->localGetSupportVertexNonVirtual(d)));
  }
  btVector3 aMin, aMax, bMin, bMax;
  // The oblique turn mixes all three local axes into each world axis, so an error in any scaled
  // local extent shows in the world bounds.
  const btTransform t(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), btVector3(4, -5, 6));
  bullets->getAabbNonVirtual(t, aMin, aMax);
  mine->getAabbNonVirtual(t, bMin, bMax);
  EXPECT_TRUE(SameBits(aMin, bMin) && SameBits(aMax, bMax));
  EXPECT_EQ(bullets->getMarginNonVirtual(), mine->getMarginNonVirtual());
}

std::vector<btVector3> WithRepeats() {
  std::vector<btVector3> p = Cube(0.5f);
  // The copy of (-0.5, 0.5, 0.5) lands at index 3 and the original shifts to 7. With the first
  // corner added again at the end, the hull has ten points.
  p.insert(p.begin() + 3, p[6]);  // the same corner twice: the first one must win
  p.push_back(p[0]);
  return p;
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Hulls, HullShapeSupport,
                         ::testing::Values(HullCase{"column_26", Column(13, 0.4f, 1.8f), {1, 1, 1}},
                                           HullCase{"column_shrunk", Column(13, 0.4f, 1.8f), {0.5f, 0.25f, 0.75f}},
                                           HullCase{"cube", Cube(0.5f), {1, 1, 1}},
                                           HullCase{"cube_repeats", WithRepeats(), {2, 1, 0.5f}},
                                           HullCase{"three_points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {1, 1, 1}},
                                           HullCase{"one_point", {{0.25f, -1, 2}}, {1, 1, 1}},
                                           HullCase{"forty", Column(20, 1.0f, 0.3f), {1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HullShape, PointAddedLaterIsStillFound) {
  auto mine = Build<HullShape>(Cube(0.5f));
  mine->addPoint(btVector3(0, 5, 0));  // after TakePoints: the query must not miss it
  // The cube reaches only y = 0.5, so a query using just the points taken earlier would answer one
  // of its top corners.
  EXPECT_TRUE(SameBits(mine->localGetSupportVertexWithoutMarginNonVirtual(btVector3(0, 1, 0)), btVector3(0, 5, 0)));
}

TEST(HullShape, EmptyHullAnswersTheOrigin) {
  HullShape empty;
  empty.TakePoints();
  // The comparison is by bits, so each component must be positive zero.
  EXPECT_TRUE(SameBits(empty.localGetSupportingVertexWithoutMargin(btVector3(1, 2, 3)), btVector3(0, 0, 0)));
}

// A heap of columns and cubes dropped on a ground box and tumbling for three seconds: with our hull
// or Bullet's, every body ends in the same place, to the bit.
template <typename Shape>
std::vector<btTransform> Tumble() {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  // Mass 0 makes a static body, which keeps zero inertia. The body holds a plain pointer to its
  // shape, so `shapes` has to keep the shape alive as long as the body. The pose is set before
  // addRigidBody, which places the body in the broadphase by it.
  auto add = [&](std::unique_ptr<btCollisionShape> shape, const btTransform& at, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia)));
    bodies.back()->setWorldTransform(at);
    world.addRigidBody(bodies.back().get());
    shapes.push_back(std::move(shape));
  };
  add(std::make_unique<btBoxShape>(btVector3(20, 1, 20)), btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)), 0);
  for (int i = 0; i < 24; ++i) {
    // Integer division stacks the pieces in six layers of four, 0.9 apart. For i = 23 the position
    // is (1.35, 5.0, 0.6), and since 23 % 3 is 2 the piece is a cube.
    const btTransform at(btQuaternion(btVector3(0.3f, 1, 0.2f * i).normalized(), 0.2f * i),
                         btVector3(0.45f * (i % 4), 0.5f + 0.9f * (i / 4), 0.3f * (i % 3)));
    add(Build<Shape>(i % 3 == 2 ? Cube(0.3f) : Column(13, 0.25f, 0.8f)), at, 1.0f + 0.1f * i);
  }
  // With zero substeps allowed, Bullet advances by exactly the time passed in, one step per call,
  // so 180 calls make three seconds.
  for (int step = 0; step < 180; ++step) world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
  std::vector<btTransform> poses;
  for (auto& b : bodies) {
    poses.push_back(b->getWorldTransform());
    // `bodies` is declared after `world` and so destroyed before it; without this removal the
    // world would be left with dangling pointers.
    world.removeRigidBody(b.get());
  }
  return poses;
}

// Both runs build their own world and add the same bodies in the same order, so the hull type is
// the only difference. A single support point differing in its last bit could grow through the
// contacts into a visibly different heap.
TEST(HullShape, SimulatesExactlyAsBulletsHull) {
  const auto want = Tumble<btConvexHullShape>();
  const auto got = Tumble<HullShape>();
  ASSERT_EQ(want.size(), got.size());
  bool moved = false;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(SameBits(want[i].getOrigin(), got[i].getOrigin())) << "body " << i;
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(SameBits(want[i].getBasis()[r], got[i].getBasis()[r])) << "body " << i;
    moved = moved || want[i].getOrigin().y() < 0.5f;
  }
  EXPECT_TRUE(moved) << "the heap never fell: the comparison shows nothing";
}

}  // namespace
}  // namespace cw::test
