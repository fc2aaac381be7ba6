#include <gtest/gtest.h>

#include "tests/physics/PhysicsFixture.h"

namespace cw::test {

using RigidBodyTest = PhysicsFixture;

TEST_F(RigidBodyTest, BoxComesToRestOnMeshGround) {
  MeshGround();
  SceneObject* box = Box("Box", Vec3(0.0f, 2.0f, 0.0f));
  Steps(180);
  EXPECT_NEAR(box->transform.Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->transform.Position().x, 0.0f, 1e-3f);
  EXPECT_LT(glm::length(box->GetComponent<RigidBody>()->Velocity()), 0.05f);
}

}  // namespace cw::test
