// Whether the hand can get round a plank from outside where the level put it: on a straight both start
// sides can be, on a bend the side the road swings towards lies past the hand's sideways reach.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "hand/InputController.h"
#include "level/PlankReach.h"
#include "obstacles/PlankObstacle.h"
#include "tests/support/CaseNames.h"

using cw::Vec3;

namespace {

struct Stretch {
  std::string name;
  std::vector<Vec3> points;
  bool rightReachable, leftReachable;
  friend void PrintTo(const Stretch& c, std::ostream* os) { *os << c.name; }
};

class PlankReachTest : public testing::TestWithParam<Stretch> {
 protected:
  cw::World world;
};

TEST_P(PlankReachTest, EachStartSideIsJudgedFromTheBend) {
  const Stretch& c = GetParam();
  auto* path = cw::SceneObject::Create("Track")->AddComponent<cw::PathHolder>();
  path->points = c.points;
  path->spacing = 0.5f;
  path->MarkChanged();
  // The runner's hand as the shipped runner has it: its two boxes and its forward range.
  cw::SceneObject* handObject = cw::SceneObject::Create("Hand");
  auto* hand = handObject->AddComponent<InputController>();
  hand->zLimits = cw::Vec2(2.5f, 12.0f);
  auto* palm = handObject->AddComponent<cw::BoxCollider>();
  palm->size = Vec3(2.3f, 0.8f, 2.6f);
  auto* finger = handObject->AddComponent<cw::BoxCollider>();
  finger->size = Vec3(2.1f, 3.0f, 2.2f);
  finger->center = Vec3(0.0f, 0.5f, 2.4f);

  // The gap item where the level builder puts one: on the path, facing along it.
  const float distance = 60.0f;
  cw::SceneObject* item = cw::SceneObject::Create("GapPlank");
  item->transform.SetPosition(path->PointAtDistance(distance));
  item->transform.SetRotation(path->RotationAtDistance(distance));
  const float halfWidth = 1.3f;  // the shipped gap plank is 2.6 wide
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "left");
    const Vec3 local((right ? 1.0f : -1.0f) * PlankObstacle::kStartOffset, 0.2f, -1.5f);
    EXPECT_EQ(plank_reach::HandGetsOutside(*path, distance, *item, local, halfWidth, *hand),
              right ? c.rightReachable : c.leftReachable);
  }
}

// Along +z, +x is the runner's right: a bend towards +x brings what lies ahead out to his right.
INSTANTIATE_TEST_SUITE_P(
    Stretches, PlankReachTest,
    testing::Values(Stretch{"Straight", {{0, 0, 0}, {0, 0, 120}}, true, true},
                    Stretch{"BendToTheRight", {{0, 0, 0}, {0, 0, 40}, {12, 0, 62}, {40, 0, 72}}, false, true},
                    Stretch{"BendToTheLeft", {{0, 0, 0}, {0, 0, 40}, {-12, 0, 62}, {-40, 0, 72}}, true, false}),
    cw::test::CaseName());

}  // namespace
