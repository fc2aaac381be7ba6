#include <gtest/gtest.h>

#include "engine/physics/joints/ConeTwistJoint.h"
#include "engine/physics/joints/HingeJoint.h"
#include "tests/physics/PhysicsFixture.h"

namespace cw::test {

using JointTest = PhysicsFixture;

TEST_F(JointTest, HingeSwingsAboutItsAxisOnly) {
  // A pendulum: a box hanging 2 below a world anchor, hinged about z, started sideways.
  SceneObject* bob = Box("Bob", Vec3(2.0f, 5.0f, 0.0f), Vec3(0.5f));
  auto* hinge = bob->AddComponent<HingeJoint>();
  hinge->anchor = Vec3(-2.0f, 0.0f, 0.0f);  // the pivot at (0, 5, 0)
  hinge->axis = Vec3(0.0f, 0.0f, 1.0f);
  float lowest = 5.0f;
  for (int i = 0; i < 120; ++i) {
    Steps(1);
    const Vec3 p = bob->transform.Position();
    EXPECT_NEAR(glm::length(p - Vec3(0.0f, 5.0f, 0.0f)), 2.0f, 0.05f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    lowest = std::min(lowest, p.y);
  }
  EXPECT_TRUE(hinge->IsHolding());
  EXPECT_LT(lowest, 3.1f);  // it swung through the bottom
}

TEST_F(JointTest, ConeTwistKeepsTheSwingWithinItsLimit) {
  SceneObject* upper = Box("Upper", Vec3(0.0f, 5.0f, 0.0f), Vec3(0.4f));
  upper->GetComponent<RigidBody>()->isKinematic = true;
  SceneObject* lower = Box("Lower", Vec3(0.0f, 4.0f, 0.0f), Vec3(0.4f, 1.0f, 0.4f));
  auto* joint = lower->AddComponent<ConeTwistJoint>();
  joint->connectedBody = upper->GetComponent<RigidBody>();
  joint->anchor = Vec3(0.0f, 0.5f, 0.0f);  // the top of the lower box
  joint->axis = Vec3(0.0f, 1.0f, 0.0f);
  joint->swingLimit1 = joint->swingLimit2 = 30.0f;
  joint->twistLimit = 10.0f;
  auto* body = lower->GetComponent<RigidBody>();
  for (int i = 0; i < 90; ++i) {
    body->AddForce(Vec3(40.0f, 0.0f, 0.0f));
    Steps(1);
  }
  const Vec3 axis = lower->transform.Up();
  const float swing = glm::degrees(std::acos(std::clamp(glm::dot(axis, kUp), -1.0f, 1.0f)));
  EXPECT_GT(swing, 20.0f);
  EXPECT_LT(swing, 36.0f);
  // The anchor holds: the top of the lower box stays at the joint.
  EXPECT_LT(glm::length(lower->transform.TransformPoint(Vec3(0.0f, 0.5f, 0.0f)) - Vec3(0.0f, 4.5f, 0.0f)), 0.05f);
}

TEST_F(JointTest, ReleasedWhileBothBodiesAreKinematicAndMadeWhenTheyFall) {
  SceneObject* pelvis = Box("Pelvis", Vec3(0.0f, 3.0f, 0.0f), Vec3(0.5f));
  SceneObject* thigh = Box("Thigh", Vec3(0.0f, 2.5f, 0.0f), Vec3(0.3f, 0.6f, 0.3f));
  thigh->transform.SetParent(pelvis);
  auto* joint = thigh->AddComponent<HingeJoint>();
  joint->connectedBody = pelvis->GetComponent<RigidBody>();
  joint->anchor = Vec3(0.0f, 0.3f, 0.0f);
  for (SceneObject* o : {pelvis, thigh}) {
    auto* b = o->GetComponent<RigidBody>();
    b->isKinematic = true;
    b->collisionDetection = CollisionDetection::ContinuousSpeculative;
  }
  Steps(3);
  EXPECT_FALSE(joint->IsHolding());
  // Animation moves the bones freely while kinematic.
  pelvis->transform.SetPosition(Vec3(1.0f, 3.0f, 0.0f));
  thigh->transform.SetLocalPosition(Vec3(0.0f, -0.8f, 0.0f));
  Steps(1);
  for (SceneObject* o : {pelvis, thigh}) o->GetComponent<RigidBody>()->isKinematic = false;
  Steps(1);
  EXPECT_TRUE(joint->IsHolding());
  Steps(60);
  // The pose at the moment they fell is what the joint keeps: thigh top 0.8 - 0.3 below the pelvis.
  const Vec3 top = thigh->transform.TransformPoint(Vec3(0.0f, 0.3f, 0.0f));
  const Vec3 socket = pelvis->transform.TransformPoint(Vec3(0.0f, -0.5f, 0.0f));
  EXPECT_LT(glm::length(top - socket), 0.05f);
  EXPECT_LT(pelvis->transform.Position().y, 0.0f);  // nothing below: they fell together
}

// The child lands first; the parent keeps falling and dragging it along in the hierarchy every step.
// Each must move exactly as it would on its own.
TEST_F(JointTest, NestedDynamicBodiesEachKeepTheirOwnPose) {
  auto run = [&](bool nested) {
    world.reset();  // worlds nest: the old one goes before the new one is made
    world = std::make_unique<World>();
    physics = PhysicsWorld::Get();
    MeshGround();
    SceneObject* parent = Box("Parent", Vec3(0.0f, 3.0f, -4.0f));
    SceneObject* child = Box("Child", Vec3(3.0f, 1.0f, -4.0f));
    if (nested) child->transform.SetParent(parent);
    Steps(150);
    return std::make_pair(parent->transform.Position(), child->transform.Position());
  };
  const auto apart = run(false);
  const auto together = run(true);
  EXPECT_NEAR(together.second.y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(together.first - apart.first), 1e-4f);
  EXPECT_LT(glm::length(together.second - apart.second), 1e-4f);
}

}  // namespace cw::test
