// The runner template as stored: it loads without a content error, its references land where the
// code needs them, the ragdoll is jointed and kinematic until death, and the animators know the
// states the game cross-fades to.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/ContentErrors.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/joints/Joint.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TrailRenderer.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/support/ContentFixture.h"

namespace {

// Each test gets its own instance of the stored runner, so what it reads are the references and
// values the template itself supplies, not ones wired by hand. The first test looks at that
// instance before a frame has run and so sees the stored state. The second runs one frame first,
// because the bones' kinematic flag comes from the runner's start-up.
class PlayerTemplate : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    prefab = cw::Assets::Load<cw::Template>("Runner/Player");
    // A fatal assertion in SetUp keeps GoogleTest from running the test body, so the tests may use
    // runner and player without checking them again.
    ASSERT_TRUE(prefab);
    runner = prefab->Instantiate(cw::Vec3(0.0f), cw::kIdentity);
    player = runner->GetComponent<PlayerScript>();
    ASSERT_NE(player, nullptr);
  }
  // The controller is tested first, so an animator without one counts as lacking the state instead
  // of being dereferenced. FindState answers with an index, and a negative one means not found.
  static bool Has(cw::Animator* a, const std::string& state) { return a->controller && a->controller->FindState(state) >= 0; }

  // Members are destroyed in reverse order, so the world is built before SetUp instantiates into
  // it and goes last, after the template is released.
  cw::World world;
  std::shared_ptr<cw::Template> prefab;
  cw::SceneObject* runner = nullptr;
  PlayerScript* player = nullptr;
};

TEST_F(PlayerTemplate, LoadsCleanWithEveryReferenceSet) {
  // ADD_FAILURE does not stop the test, so one run lists each recorded content error together with
  // its file and field.
  for (const auto& e : cw::ContentErrors::All()) ADD_FAILURE() << e.file << " " << e.field << ": " << e.message;

  // These are fatal because the lines below dereference the references.
  ASSERT_TRUE(player->skeletonRoot && player->skeletonPelvis && player->characterAnim && player->handAnim);
  ASSERT_TRUE(player->speedStreaks && player->confetti1 && player->confetti2 && player->fireTrail);
  EXPECT_TRUE(player->groundMask.Contains(8));
  EXPECT_FALSE(player->groundMask.Contains(9) || player->groundMask.Contains(12));
  // The game shows such an effect by activating its object, as the checkpoint boost does with the
  // streaks, so one stored active would already be visible at the start.
  for (cw::SceneObject* effect : {player->speedStreaks.Get(), player->confetti1.Get(), player->confetti2.Get(),
                                  player->fireTrail.Get()}) {
    EXPECT_FALSE(effect->ActiveSelf()) << effect->name;
    EXPECT_NE(effect->GetComponent<cw::ParticleEffect>(), nullptr) << effect->name;
  }

  for (const char* state : {"Walk", "Run", "Surfing", "Dance"}) EXPECT_TRUE(Has(player->characterAnim.Get(), state)) << state;
  EXPECT_GE(player->characterAnim->controller->FindParameter("speedMultiplier"), 0);

  auto* hand = runner->GetComponentInChildren<InputController>();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->Owner()->layer, 11);
  ASSERT_TRUE(hand->rotateObject && hand->anim && hand->limitForceField && hand->smokePuff);
  // The runner and the hand each hold a reference to the hand's animator. If the two differed, a
  // pose set through one would not show on the other.
  EXPECT_EQ(hand->anim.Get(), player->handAnim.Get());
  for (const char* state : {"Blend Tree", "Grab", "Fist", "Peace", "RockOn", "ThumbUp"}) EXPECT_TRUE(Has(hand->anim.Get(), state)) << state;
  EXPECT_GE(hand->anim->controller->FindParameter("X"), 0);
  EXPECT_GE(hand->anim->controller->FindParameter("Y"), 0);
  EXPECT_NE(hand->Owner()->GetComponentInChildren<cw::TrailRenderer>(), nullptr);
  EXPECT_TRUE(hand->locked);  // unlocked when the runner starts
  EXPECT_LT(hand->zLimits.x, hand->zLimits.y);
  EXPECT_FALSE(hand->smokePuff->ActiveSelf());
  // The force field starts invisible.
  EXPECT_FLOAT_EQ(hand->limitForceField->GetMaterial()->color.a, 0.0f);

  // The hand strikes things: a kinematic body with solid colliders.
  auto* handBody = hand->Owner()->GetComponent<cw::RigidBody>();
  ASSERT_NE(handBody, nullptr);
  EXPECT_TRUE(handBody->isKinematic);
  // Only triggers add nothing to the count, so extra trigger volumes on the hand are allowed as
  // long as one collider is solid.
  int solid = 0;
  for (cw::Collider* c : hand->Owner()->GetComponents<cw::Collider>()) solid += c->isTrigger ? 0 : 1;
  EXPECT_GT(solid, 0);

  // The sensor: a trigger on the player layer.
  cw::SceneObject* sensor = runner->FindChild("Sensor");
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(sensor->layer, 9);
  auto* volume = sensor->GetComponent<cw::Collider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->isTrigger);
}

TEST_F(PlayerTemplate, RagdollIsJointedAndInertUntilDeath) {
  world.Frame(1.0f / 60.0f);  // the runner's start-up makes the bones kinematic
  const auto bodies = player->skeletonRoot->GetComponentsInChildren<cw::RigidBody>(true);
  // A minimum count keeps the loop below from passing on an empty or nearly empty skeleton.
  ASSERT_GE(bodies.size(), 10u);
  for (cw::RigidBody* body : bodies) {
    EXPECT_TRUE(body->isKinematic) << body->Owner()->name;
    // This is the mode while he is alive; death switches the pelvis to Continuous.
    EXPECT_EQ(body->collisionDetection, cw::CollisionDetection::ContinuousSpeculative) << body->Owner()->name;
    EXPECT_EQ(body->Owner()->layer, 13) << body->Owner()->name;
    EXPECT_NE(body->Owner()->GetComponent<cw::Collider>(), nullptr) << body->Owner()->name;
    // The root's own body is in the list too, but it has no bone above it to be jointed to.
    if (body->Owner() == player->skeletonRoot.Get()) continue;
    // Every other bone hangs on the bone above it.
    auto* joint = body->Owner()->GetComponent<cw::Joint>();
    ASSERT_NE(joint, nullptr) << body->Owner()->name;
    ASSERT_TRUE(joint->connectedBody) << body->Owner()->name;
    // The joint must lead to the direct parent object, so a bone jointed to a grandparent or a
    // sibling fails here.
    EXPECT_EQ(joint->connectedBody->Owner(), body->Owner()->Parent()) << body->Owner()->name;
  }
}

}  // namespace
