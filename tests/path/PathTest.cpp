#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/path/Path.h"

namespace cw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Handle length, as a share of the radius, that makes a cubic Bezier follow a quarter circle.
constexpr float kCircleHandle = 0.5522847498f;

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

PathAnchors Straight(float spacing = 1.0f) {
  PathAnchors a;
  a.points = {{0, 0, 0}, {0, 0, 10}};
  a.spacing = spacing;
  return a;
}

// A quarter circle of radius 10 around (10, 0, 0): starts at the origin heading +z, turns right and
// ends at (10, 0, 10) heading +x.
PathAnchors QuarterCircle(float spacing = 0.1f) {
  const float r = 10.0f;
  PathAnchors a;
  a.points = {{0, 0, 0}, {r, 0, r}};
  a.handlesOut = {{0, 0, kCircleHandle * r}, {0, 0, 0}};
  a.handlesIn = {{0, 0, 0}, {-kCircleHandle * r, 0, 0}};
  a.spacing = spacing;
  return a;
}

// A full circle of radius r around the origin, clockwise seen from above (so the normal points in).
PathAnchors Circle(float r, float spacing) {
  const float h = kCircleHandle * r;
  PathAnchors a;
  a.points = {{0, 0, -r}, {-r, 0, 0}, {0, 0, r}, {r, 0, 0}};
  a.handlesOut = {{-h, 0, 0}, {0, 0, h}, {h, 0, 0}, {0, 0, -h}};
  a.closed = true;
  a.spacing = spacing;
  return a;
}

TEST(PathStraight, LengthVerticesAndFrames) {
  Path p = Path::Build(Straight());
  EXPECT_FLOAT_EQ(p.Length(), 10.0f);
  ASSERT_EQ(p.VertexCount(), 11);
  EXPECT_FALSE(p.IsClosed());
  EXPECT_FALSE(p.Is3D());
  for (int i = 0; i < p.VertexCount(); ++i) {
    ExpectNear(p.Point(i), {0, 0, float(i)}, 1e-4f);
    ExpectNear(p.Tangent(i), kForward, 1e-5f);
    ExpectNear(p.Normal(i), kRight, 1e-5f);
    EXPECT_NEAR(p.Time(i), i / 10.0f, 1e-6f);
    EXPECT_NEAR(p.Distance(i), float(i), 1e-4f);
  }
  ExpectNear(p.PointAtDistance(2.5f), {0, 0, 2.5f}, 1e-4f);
  ExpectNear(p.PointAtDistance(7.25f, EndOfPath::Stop), {0, 0, 7.25f}, 1e-4f);
}

TEST(PathStraight, PlanarPathIsFlattenedOntoTheGround) {
  PathAnchors a;
  a.points = {{0, 5, 0}, {10, -3, 0}};
  Path p = Path::Build(a);
  EXPECT_FLOAT_EQ(p.Length(), 10.0f);
  ExpectNear(p.PointAtDistance(4.0f), {4, 0, 0}, 1e-4f);
  // Travelling +x with +y up, the right-hand side is -z.
  ExpectNear(p.Normal(0), {0, 0, -1}, 1e-5f);
  ExpectNear(p.Up(), kUp, 1e-6f);
}

TEST(PathStraight, UnevenSpacingIsRoundedToEvenSteps) {
  Path p = Path::Build(Straight(3.0f));  // 10 / 3 rounds to 3 intervals of 10/3
  ASSERT_EQ(p.VertexCount(), 4);
  EXPECT_NEAR(p.Distance(1), 10.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(p.Distance(3), 10.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.Time(3), 1.0f);
}

TEST(PathCurved, QuarterCircleLengthAndPoints) {
  Path p = Path::Build(QuarterCircle());
  const float r = 10.0f;
  EXPECT_NEAR(p.Length(), kPi * r / 2.0f, 0.01f);
  ExpectNear(p.PointAtDistance(0.0f), {0, 0, 0}, 1e-4f);
  ExpectNear(p.PointAtDistance(p.Length(), EndOfPath::Stop), {r, 0, r}, 1e-3f);
  // Half way round lies at 45 degrees on the circle.
  float c45 = r * std::sqrt(0.5f);
  ExpectNear(p.PointAtDistance(p.Length() / 2.0f), {r - c45, 0, c45}, 3e-3f);
  // A third of the way round: 30 degrees.
  ExpectNear(p.PointAtDistance(p.Length() / 3.0f), {r - r * std::cos(kPi / 6), 0, r * std::sin(kPi / 6)}, 5e-3f);
  ExpectNear(p.Tangent(0), kForward, 1e-4f);
  ExpectNear(p.Tangent(p.VertexCount() - 1), kRight, 1e-4f);
  ExpectNear(p.Normal(0), kRight, 1e-4f);
  ExpectNear(p.Normal(p.VertexCount() - 1), {0, 0, -1}, 1e-4f);
}

TEST(PathCurved, VerticesAreEvenlySpacedWithUnitOrthogonalFrames) {
  Path p = Path::Build(QuarterCircle(0.5f));
  ASSERT_GT(p.VertexCount(), 20);
  float step = p.Length() / (p.VertexCount() - 1);
  for (int i = 0; i < p.VertexCount(); ++i) {
    EXPECT_NEAR(glm::length(p.Tangent(i)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(p.Normal(i)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(p.Tangent(i), p.Normal(i)), 0.0f, 1e-5f);
    ExpectNear(glm::cross(p.Tangent(i), p.Normal(i)), kUp, 1e-4f);
    // On a circle every point lies at the radius from the centre, and the normal points at it.
    EXPECT_NEAR(glm::length(p.Point(i) - Vec3(10, 0, 0)), 10.0f, 3e-3f);
    // (The Bezier only approximates the circle, so its normal is a little off the radius.)
    ExpectNear(p.Normal(i), glm::normalize(Vec3(10, 0, 0) - p.Point(i)), 3e-3f);
    EXPECT_NEAR(p.Distance(i), step * i, 1e-3f);
    if (i > 0) {
      float arc = 2.0f * 10.0f * std::asin(glm::length(p.Point(i) - p.Point(i - 1)) / 20.0f);
      EXPECT_NEAR(arc, step, 2e-3f) << "vertex " << i;
    }
  }
}

struct EndRuleCase {
  float distance;
  EndOfPath rule;
  float expectedZ;
};

TEST(PathEndRules, PastBothEnds) {
  Path p = Path::Build(Straight());
  const EndRuleCase cases[] = {
      {5, EndOfPath::Loop, 5},     {12, EndOfPath::Loop, 2},    {-3, EndOfPath::Loop, 7},
      {27, EndOfPath::Loop, 7},    {-13, EndOfPath::Loop, 7},   {5, EndOfPath::Reverse, 5},
      {12, EndOfPath::Reverse, 8}, {-3, EndOfPath::Reverse, 3}, {23, EndOfPath::Reverse, 3},
      {-17, EndOfPath::Reverse, 3}, {5, EndOfPath::Stop, 5},    {12, EndOfPath::Stop, 10},
      {-3, EndOfPath::Stop, 0},    {1e6f, EndOfPath::Stop, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << " rule " << int(c.rule));
    ExpectNear(p.PointAtDistance(c.distance, c.rule), {0, 0, c.expectedZ}, 1e-3f);
  }
}

TEST(PathEndRules, RuleValuesAreTheStoredNumbers) {
  EXPECT_EQ(static_cast<int>(EndOfPath::Loop), 0);
  EXPECT_EQ(static_cast<int>(EndOfPath::Reverse), 1);
  EXPECT_EQ(static_cast<int>(EndOfPath::Stop), 2);
}

TEST(PathClosest, StraightPath) {
  Path p = Path::Build(Straight());
  EXPECT_NEAR(p.ClosestDistance({3, 0, 4}), 4.0f, 1e-4f);
  EXPECT_NEAR(p.ClosestDistance({-2, 7, 6.5f}), 6.5f, 1e-4f);
  EXPECT_NEAR(p.ClosestDistance({0, 0, 15}), 10.0f, 1e-4f);
  EXPECT_NEAR(p.ClosestDistance({1, 0, -5}), 0.0f, 1e-4f);
}

TEST(PathClosest, CurvedPathGivesArcLength) {
  Path p = Path::Build(QuarterCircle());
  for (float deg : {10.0f, 30.0f, 45.0f, 80.0f}) {
    float a = glm::radians(deg);
    for (float radius : {4.0f, 15.0f}) {
      Vec3 query(10 - radius * std::cos(a), 2.0f, radius * std::sin(a));
      // Tolerance covers the Bezier's own deviation from a true circle.
      EXPECT_NEAR(p.ClosestDistance(query), 10.0f * a, 0.03f) << deg << " deg at radius " << radius;
    }
  }
}

TEST(PathClosest, LongPathFindsTheRightStretch) {
  // A zig-zag whose legs pass close to each other: the nearest leg must win, not the first one.
  PathAnchors a;
  for (int i = 0; i < 40; ++i) a.points.push_back({(i % 2) ? 10.0f : -10.0f, 0, i * 1.0f});
  a.spacing = 0.05f;
  Path p = Path::Build(a);
  for (int i = 0; i < p.VertexCount(); i += 97) {
    Vec3 q = p.Point(i) + Vec3(0, 0.01f, 0);
    EXPECT_NEAR(p.ClosestDistance(q), p.Distance(i), 0.05f) << "vertex " << i;
  }
}


// The search skips whole runs of segments by their bounding spheres; it must still return exactly what
// looking at every segment gives: the distance along the nearest one, to the bit, computed the same way.
TEST(PathClosest, EqualsLookingAtEverySegment) {
  struct Case {
    const char* name;
    bool closed;
    PathSpace space;
    float spacing;
  };
  const Case cases[] = {
      {"open, planar", false, PathSpace::Planar, 1.0f},
      {"open, 3D, fine", false, PathSpace::ThreeD, 0.25f},
      {"closed, 3D", true, PathSpace::ThreeD, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathAnchors a;
    for (int i = 0; i < 12; ++i) {
      a.points.push_back({30.0f * std::sin(i * 1.7f), 4.0f * std::sin(i * 0.9f), 55.0f * i + 20.0f * std::cos(i * 2.3f)});
    }
    a.closed = c.closed;
    a.space = c.space;
    a.spacing = c.spacing;
    const Path p = Path::Build(a);
    const int n = p.VertexCount(), segs = c.closed ? n : n - 1;
    ASSERT_GT(segs, 200);  // many chunks, and a last one cut short
    // Every segment's squared distance and distance along, as the search computes them.
    auto nearestAlong = [&](Vec3 q, float& nearest) {
      std::vector<std::pair<float, float>> all;
      nearest = std::numeric_limits<float>::infinity();
      for (int i = 0; i < segs; ++i) {
        const Vec3 from = p.Point(i), delta = p.Point(i + 1 < n ? i + 1 : 0) - from;
        const float len2 = glm::dot(delta, delta);
        const Vec3 rel = q - from;
        const float t = std::clamp(glm::dot(rel, delta) * (len2 > 0.0f ? 1.0f / len2 : 0.0f), 0.0f, 1.0f);
        const Vec3 off = rel - delta * t;
        const float end = i + 1 < n ? p.Distance(i + 1) : p.Length();
        all.push_back({glm::dot(off, off), p.Distance(i) + t * (end - p.Distance(i))});
        nearest = std::min(nearest, all.back().first);
      }
      return all;
    };
    int checked = 0;
    for (int k = 0; k < 3000; ++k) {
      const float d = p.Length() * (k * 0.618034f - std::floor(k * 0.618034f));
      Vec3 q = p.PointAtDistance(d) + p.RotationAtDistance(d) * Vec3(float(k % 9 - 4), float(k % 5) * 0.7f, 0.3f);
      if (k % 10 == 0) q = p.Point(k % n);                               // on a vertex: two segments tie
      if (k % 10 == 1) q = p.PointAtDistance(d) + Vec3(0.0f, 60.0f, 0.0f);  // far above: little to prune
      float nearest = 0.0f;
      const auto all = nearestAlong(q, nearest);
      float got = p.ClosestDistance(q);
      if (c.closed && got == 0.0f) continue;  // the joint reads as 0, whichever side won
      bool matches = false;
      for (const auto& [d2, along] : all) matches = matches || (d2 == nearest && along == got);
      EXPECT_TRUE(matches) << "query " << k << " at (" << q.x << ", " << q.y << ", " << q.z << ") gave " << got;
      ++checked;
    }
    EXPECT_GT(checked, 2500);
  }
}
TEST(PathRotation, FacesAlongTheTangentWithTangentCrossNormalUp) {
  Path p = Path::Build(QuarterCircle(0.25f));
  for (int i = 0; i < p.VertexCount(); i += 5) {
    Quat q = p.RotationAtDistance(p.Distance(i), EndOfPath::Stop);
    ExpectNear(q * kForward, p.Tangent(i), 1e-4f, "forward");
    ExpectNear(q * kUp, glm::cross(p.Tangent(i), p.Normal(i)), 1e-4f, "up");
    ExpectNear(q * kRight, p.Normal(i), 1e-4f, "right");
  }
  // Between vertices the rotation blends the two neighbours.
  float mid = 0.5f * (p.Distance(10) + p.Distance(11));
  Vec3 f = p.RotationAtDistance(mid) * kForward;
  ExpectNear(f, glm::normalize(p.Tangent(10) + p.Tangent(11)), 1e-4f);
}

TEST(PathRotation, StraightPathIsUnrotated) {
  Path p = Path::Build(Straight());
  Quat q = p.RotationAtDistance(3.0f);
  ExpectNear(q * kForward, kForward, 1e-5f);
  ExpectNear(q * kUp, kUp, 1e-5f);
}

TEST(PathClosed, CircleWrapsAndJoins) {
  const float r = 20.0f;
  Path p = Path::Build(Circle(r, 0.5f));
  ASSERT_TRUE(p.IsClosed());
  EXPECT_NEAR(p.Length(), 2 * kPi * r, 0.03f);
  int n = p.VertexCount();
  ASSERT_GT(n, 200);
  float step = p.Length() / n;  // a closed path has as many segments as vertices
  EXPECT_NEAR(p.Distance(n - 1), p.Length() - step, 1e-3f);
  EXPECT_LT(p.Time(n - 1), 1.0f);
  EXPECT_GT(glm::length(p.Point(n - 1) - p.Point(0)), step * 0.99f);
  EXPECT_LT(glm::length(p.Point(n - 1) - p.Point(0)), step * 1.01f);
  // Across the seam the path is smooth and continuous.
  EXPECT_GT(glm::dot(p.Tangent(n - 1), p.Tangent(0)), 0.999f);
  ExpectNear(p.PointAtDistance(p.Length() - 0.001f), p.Point(0), 0.01f);
  ExpectNear(p.PointAtDistance(p.Length() + 3.0f), p.PointAtDistance(3.0f), 1e-3f);
  // Clockwise seen from above: the right-hand side is the inside.
  for (int i = 0; i < n; i += 17) ExpectNear(p.Normal(i), glm::normalize(-p.Point(i)), 2e-3f);
  // The nearest distance of a point just past the seam is small, just before it close to the length.
  Vec3 start = p.Point(0), dir = p.Tangent(0);
  EXPECT_NEAR(p.ClosestDistance(start + dir * 1.0f), 1.0f, 0.01f);
  EXPECT_NEAR(p.ClosestDistance(start - dir * 1.0f), p.Length() - 1.0f, 0.01f);
}

TEST(PathClosed, AutomaticHandlesAreSmoothAtEveryAnchor) {
  PathAnchors a;
  a.points = {{0, 0, 0}, {10, 0, 4}, {14, 0, 15}, {2, 0, 18}, {-6, 0, 9}};
  a.closed = true;
  a.spacing = 0.2f;
  Path p = Path::Build(a);
  for (int i = 0; i < p.VertexCount(); ++i) {
    int next = (i + 1) % p.VertexCount();
    EXPECT_GT(glm::dot(p.Tangent(i), p.Tangent(next)), 0.99f) << "vertex " << i;
  }
}

TEST(Path3D, VerticalLoopKeepsNormalsContinuous) {
  // Climbs a loop in the yz plane, where the tangent passes straight up and then runs backwards:
  // a normal taken from the up direction would flip there.
  PathAnchors a;
  a.space = PathSpace::ThreeD;
  a.points = {{0, 0, 0}, {0, 0, 10}, {0, 6, 16}, {0, 12, 10}, {0, 6, 4}, {0, 1, 12}, {0, 0, 25}};
  a.spacing = 0.25f;
  Path p = Path::Build(a);
  ASSERT_TRUE(p.Is3D());
  ASSERT_GT(p.VertexCount(), 50);
  bool wentBackwards = false;
  for (int i = 0; i < p.VertexCount(); ++i) {
    EXPECT_NEAR(glm::dot(p.Tangent(i), p.Normal(i)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(p.Normal(i)), 1.0f, 1e-4f);
    if (p.Tangent(i).z < -0.9f) wentBackwards = true;
    if (i > 0) {
      EXPECT_GT(glm::dot(p.Normal(i), p.Normal(i - 1)), 0.995f) << "vertex " << i;
    }
    // The loop lies in one plane, so its right-hand side stays the world x axis throughout.
    EXPECT_GT(p.Normal(i).x, 0.999f) << "vertex " << i;
  }
  EXPECT_TRUE(wentBackwards);
}

TEST(Path3D, HelixNormalsDoNotTwist) {
  PathAnchors a;
  a.space = PathSpace::ThreeD;
  for (int i = 0; i <= 16; ++i) {
    float ang = i * kPi / 4;
    a.points.push_back({15 * std::sin(ang), i * 2.0f, 15 * std::cos(ang)});
  }
  a.spacing = 0.5f;
  Path p = Path::Build(a);
  for (int i = 1; i < p.VertexCount(); ++i) {
    EXPECT_GT(glm::dot(p.Normal(i), p.Normal(i - 1)), 0.99f) << "vertex " << i;
  }
}

TEST(Path3D, ClosedLoopJoinsWithoutATwist) {
  PathAnchors a;
  a.space = PathSpace::ThreeD;
  a.closed = true;
  for (int i = 0; i < 8; ++i) {
    float ang = i * kPi / 4;
    a.points.push_back({20 * std::sin(ang), 6 * std::sin(2 * ang), 20 * std::cos(ang)});
  }
  a.spacing = 0.5f;
  Path p = Path::Build(a);
  int n = p.VertexCount();
  for (int i = 0; i < n; ++i) {
    EXPECT_GT(glm::dot(p.Normal(i), p.Normal((i + 1) % n)), 0.99f) << "vertex " << i;
  }
}

TEST(Path3D, RollsBankTheNormalAboutTheTangent) {
  PathAnchors a = Straight(0.5f);
  a.space = PathSpace::ThreeD;
  a.rolls = {0.0f, 90.0f};
  Path p = Path::Build(a);
  int last = p.VertexCount() - 1;
  ExpectNear(p.Normal(0), kRight, 1e-4f);
  // A positive roll lifts the right-hand side.
  ExpectNear(p.Normal(last), kUp, 1e-4f);
  ExpectNear(p.PointAtDistance(5.0f), {0, 0, 5}, 1e-4f);
  int mid = last / 2;
  ExpectNear(p.Normal(mid), glm::normalize(Vec3(1, 1, 0)), 1e-3f);
  ExpectNear(p.RotationAtDistance(p.Distance(mid)) * kUp, glm::normalize(Vec3(-1, 1, 0)), 1e-3f);
}

TEST(PathWorld, TransformMovesPointsFramesAndScalesDistances) {
  Mat4 m = glm::translate(Mat4(1.0f), Vec3(5, 1, -2)) * glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), kUp)) *
           glm::scale(Mat4(1.0f), Vec3(2.0f));
  Path p = Path::Build(Straight(), m);
  EXPECT_NEAR(p.Length(), 20.0f, 1e-3f);
  // The local forward axis is turned onto +x by the 90 degree turn about y.
  ExpectNear(p.PointAtDistance(0.0f), {5, 1, -2}, 1e-4f);
  ExpectNear(p.PointAtDistance(6.0f), {11, 1, -2}, 1e-3f);
  ExpectNear(p.Tangent(0), kRight, 1e-4f);
  ExpectNear(p.Normal(0), {0, 0, -1}, 1e-4f);
  EXPECT_NEAR(p.ClosestDistance({9, 7, 3}), 4.0f, 1e-3f);
}

TEST(PathBadInput, ProblemsAreReportedAndReplaced) {
  std::vector<PathProblem> problems;
  Path empty = Path::Build(PathAnchors{}, &problems);
  EXPECT_EQ(empty.VertexCount(), 0);
  EXPECT_EQ(empty.Length(), 0.0f);
  ExpectNear(empty.PointAtDistance(3.0f), Vec3(0.0f), 0.0f);
  EXPECT_EQ(empty.ClosestDistance({1, 2, 3}), 0.0f);
  ExpectNear(empty.RotationAtDistance(1.0f) * kForward, kForward, 1e-6f);
  EXPECT_EQ(empty.Point(-1), Vec3(0.0f));
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].field, "points");

  problems.clear();
  PathAnchors a = Straight();
  a.points.insert(a.points.begin() + 1, Vec3(NAN, 0, 0));
  a.spacing = -1.0f;
  a.rolls = {1.0f};
  Path p = Path::Build(a, &problems);
  EXPECT_FLOAT_EQ(p.Length(), 10.0f);
  std::vector<std::string> fields;
  for (auto& pr : problems) fields.push_back(pr.field);
  EXPECT_NE(std::find(fields.begin(), fields.end(), "points"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "spacing"), fields.end());
  EXPECT_EQ(p.PointAtDistance(NAN), p.Point(0));
}

TEST(PathBadInput, SinglePointGivesOneVertex) {
  PathAnchors a;
  a.points = {{1, 0, 2}};
  Path p = Path::Build(a);
  ASSERT_EQ(p.VertexCount(), 1);
  EXPECT_EQ(p.Length(), 0.0f);
  ExpectNear(p.PointAtDistance(5.0f), {1, 0, 2}, 0.0f);
  EXPECT_EQ(p.ClosestDistance({4, 4, 4}), 0.0f);
}

TEST(PathBadInput, TinySpacingIsWidenedNotAllocatedWithoutLimit) {
  std::vector<PathProblem> problems;
  PathAnchors a = Straight(1e-9f);
  Path p = Path::Build(a, &problems);
  EXPECT_LE(p.VertexCount(), 1 << 20);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems.back().field, "spacing");
}

}  // namespace
}  // namespace cw
