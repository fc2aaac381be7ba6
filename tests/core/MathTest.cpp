/*
 * Pins down the numeric conventions of the engine's math and random helpers: axis directions and
 * rotation order, angle ranges, rounding, wrapping, colour conversion and the ends of random
 * ranges. Rotations are checked mostly by turning a known axis and comparing vectors, since
 * different numbers can describe one rotation. The random test reseeds the shared generator, so
 * draws made after it follow from its seed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace cw;

namespace {
void ExpectVecNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerAxesFollowTheConventions) {
  // Positive yaw turns forward towards right; positive pitch turns forward towards down.
  ExpectVecNear(EulerToQuat({0, 90, 0}) * kForward, kRight);
  ExpectVecNear(EulerToQuat({90, 0, 0}) * kForward, -kUp);
  // Roll first, then pitch, then yaw.
  Quat q = EulerToQuat({30, 40, 50});
  // In a quaternion product the rightmost factor acts first, so roll about forward stands last and
  // yaw about up stands first.
  Quat manual = glm::angleAxis(glm::radians(40.0f), kUp) * glm::angleAxis(glm::radians(30.0f), kRight) *
                glm::angleAxis(glm::radians(50.0f), kForward);
  // q and -q are the same rotation, so a dot product of either 1 or -1 means that they agree.
  EXPECT_NEAR(std::fabs(glm::dot(q, manual)), 1.0f, 1e-5f);
}

TEST(Math, EulerRoundTripsIntoZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}}, {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 90}, {45, 180, 90}},   {{0, 0, 0}, {0, 0, 0}},             {{80, 300, 10}, {80, 300, 10}},
  };
  // Negative angles come back a full turn higher, -10 as 350, and 370 comes back as 10. The
  // pitches stay short of 90 degrees either way, where yaw and roll would no longer be distinct.
  for (const auto& c : cases) {
    Vec3 e = QuatToEuler(EulerToQuat(c.in));
    ExpectVecNear(e, c.out, 2e-3f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
  }
}

TEST(Math, RemovingTheRollKeepsHeadingAndPitch) {
  // Goes to Euler angles and back with z set to 0, which drops the roll and leaves pitch and yaw.
  Quat banked = EulerToQuat({15, 120, 25});
  Vec3 e = QuatToEuler(banked);
  Quat upright = EulerToQuat({e.x, e.y, 0});
  ExpectVecNear(upright * kForward, banked * kForward, 1e-4f);  // same direction of travel
  EXPECT_NEAR(glm::dot(upright * kRight, kUp), 0.0f, 1e-5f);    // right axis level again
}

TEST(Math, RoundingHalfwayGoesToEven) {
  // Halves go to the even neighbour, so 2.5 gives 2 where std::round would give 3. 3.49 is not a
  // tie and simply goes to the nearest.
  EXPECT_EQ(RoundHalfEven(2.5f), 2);
  EXPECT_EQ(RoundHalfEven(7.5f), 8);
  EXPECT_EQ(RoundHalfEven(-1.5f), -2);
  EXPECT_EQ(RoundHalfEven(357.5f), 358);
  EXPECT_EQ(RoundHalfEven(3.49f), 3);
}

TEST(Math, HelpersMatchTheirDefinitions) {
  // PingPong climbs to the length and comes back: 0.25 is 0.05 past 0.2, giving 0.15. At 0.5 one
  // full trip of 0.4 is over, leaving 0.1 on the way up.
  EXPECT_FLOAT_EQ(PingPong(0.25f, 0.2f), 0.15f);
  EXPECT_NEAR(PingPong(0.5f, 0.2f), 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(Repeat(5.5f, 2.0f), 1.5f);
  // A negative input wraps up into the range, -0.5 + 2 = 1.5, where std::fmod would return -0.5.
  EXPECT_FLOAT_EQ(Repeat(-0.5f, 2.0f), 1.5f);
  EXPECT_FLOAT_EQ(MoveTowards(1.0f, 5.0f, 1.5f), 2.5f);
  EXPECT_FLOAT_EQ(MoveTowards(1.0f, 2.0f, 5.0f), 2.0f);
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10.0f);  // clamped
  EXPECT_FLOAT_EQ(LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
}

TEST(Math, HsvRoundTripAndKnownHues) {
  Vec3 hsv = RgbToHsv({1.0f, 0.5f, 0.0f, 1.0f});
  // Hue is stored as a fraction of a turn: full red with half green lies at 30 degrees, about
  // 0.083.
  EXPECT_NEAR(hsv.x * 360.0f, 30.0f, 1e-3f);
  EXPECT_NEAR(hsv.y, 1.0f, 1e-6f);
  EXPECT_NEAR(hsv.z, 1.0f, 1e-6f);
  Color back = HsvToRgb(hsv.x, hsv.y, hsv.z);
  EXPECT_NEAR(back.g, 0.5f, 1e-5f);
  Color red = HsvToRgb(1.0f, 1.0f, 1.0f);  // a hue of 1 is red again
  EXPECT_NEAR(red.r, 1.0f, 1e-6f);
  EXPECT_NEAR(red.g, 0.0f, 1e-6f);
}

TEST(Random, RangesKeepTheirEnds) {
  Random::Seed(7);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    // Integer ranges leave out the upper end, as an index into three items needs; float ranges may
    // return theirs.
    int v = Random::Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    float f = Random::Range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    sawLow |= v == 0;
  }
  EXPECT_TRUE(sawLow);
  // With equal ends there is nothing to choose from, and the lower end comes back.
  EXPECT_EQ(Random::Range(5, 5), 5);
  Random::Seed(42);
  float a = Random::Value();
  Random::Seed(42);
  EXPECT_EQ(a, Random::Value());  // reproducible for a seed
}
