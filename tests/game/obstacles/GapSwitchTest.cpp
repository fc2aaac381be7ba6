/*
 * Checks the two gap switches on bare objects built in code, with no stored templates. SetUp makes
 * the game whose score the tests read; each Make helper hangs a script and its parts under that
 * game's owner and steps one frame, so a test starts with a script that has already run once. From
 * there a test either calls a button's push method or moves the lever by its transform, lets
 * frames or seconds pass, and reads poses, colours, collider and body state, and the score.
 */
#include <gtest/gtest.h>

#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "obstacles/GapButtonsScript.h"
#include "obstacles/GapSlideLeverScript.h"
#include "tests/support/GameWorldTest.h"

namespace {

class GapSwitchTest : public cw::test::GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    game = MakeGame();
  }

  GapButtonsScript* MakeButtons() {
    cw::SceneObject* root = cw::SceneObject::Create("GapButtons", game->Owner());
    auto* s = root->AddComponent<GapButtonsScript>();
    for (bool right : {false, true}) {
      cw::SceneObject* b = cw::SceneObject::Create(right ? "ButtonR" : "ButtonL", root);
      b->AddComponent<cw::BoxCollider>();
      // Both buttons hold the same material, so a script that coloured it in place would also
      // change buttonMaterial, which the button test compares at the end.
      b->AddComponent<cw::MeshRenderer>()->sharedMaterials = {buttonMaterial};
      b->transform.SetLocalPosition({right ? 5.0f : -5.0f, 1, 0.5f});
      (right ? s->buttonR : s->buttonL) = b;
    }
    s->bridge1 = cw::SceneObject::Create("Bridge1", root);
    // The halves stand upright at opposite angles, so each needs its own direction of swing to lie
    // flat.
    s->bridge1->transform.SetLocalEuler({90, 0, 0});
    s->bridge2 = cw::SceneObject::Create("Bridge2", root);
    s->bridge2->transform.SetLocalEuler({-90, 0, 0});
    Frames(1);
    return s;
  }

  // The root is turned before the first frame, because the lever's lock depends on the root's
  // rotation and is read right after this returns.
  GapSlideLeverScript* MakeLever(cw::Vec3 switchEuler) {
    cw::SceneObject* root = cw::SceneObject::Create("GapSlideLever", game->Owner());
    root->transform.SetEuler(switchEuler);
    auto* s = root->AddComponent<GapSlideLeverScript>();
    s->lever = cw::SceneObject::Create("Lever", root);
    s->lever->AddComponent<cw::RigidBody>()->useGravity = false;
    s->lever->AddComponent<cw::BoxCollider>();
    s->lever->transform.SetLocalPosition({4.5f, 1, -10});
    s->bridge = cw::SceneObject::Create("Bridge", root);
    s->bridge->transform.SetLocalPosition({0, -6, 0});
    s->onCircle = cw::SceneObject::Create("On", root);
    // The lamps start as off shown and on hidden, so the swap on a throw can be seen.
    s->onCircle->SetActive(false);
    s->offCircle = cw::SceneObject::Create("Off", root);
    Frames(1);
    return s;
  }

  GameManager* game = nullptr;
  std::shared_ptr<cw::Material> buttonMaterial = std::make_shared<cw::Material>(cw::ShaderKind::Lit, cw::Color{1, 0, 0, 1});
};

}  // namespace

TEST_F(GapSwitchTest, AButtonSinksFirstThenLightsSwingsItsHalfAndPaysFiveOnce) {
  GapButtonsScript* s = MakeButtons();
  s->ButtonRPushed();
  EXPECT_FALSE(s->buttonR->GetComponent<cw::BoxCollider>()->IsEnabled());  // at once
  RunFor(0.2f);
  EXPECT_EQ(game->currentScore, 0);  // still sinking
  EXPECT_EQ(s->buttonR_mr->sharedMaterials[0]->color, (cw::Color{1, 0, 0, 1}));
  RunFor(0.2f);
  EXPECT_NEAR(s->buttonR->transform.LocalPosition().z, GapButtonsScript::kPressedLocalZ, 1e-4f);
  EXPECT_EQ(game->currentScore, 5);
  EXPECT_EQ(s->buttonR_mr->sharedMaterials[0]->color, s->buttonOnColor);
  EXPECT_EQ(buttonMaterial->color, (cw::Color{1, 0, 0, 1}));  // its own copy was coloured
  RunFor(1.0f);
  EXPECT_NEAR(s->bridge1->transform.LocalEuler().x, 0.0f, 0.5f);       // swung flat by -90
  // Angles read back in 0 to 360, so the untouched half at -90 shows as 270.
  EXPECT_NEAR(s->bridge2->transform.LocalEuler().x, 270.0f, 0.5f);     // the other half waits
  s->ButtonRPushed();
  RunFor(1.0f);
  EXPECT_EQ(game->currentScore, 5);
  s->ButtonLPushed();
  RunFor(1.2f);
  EXPECT_EQ(game->currentScore, 10);
  // A flat half may read just above 0 or just below 360, so both ends are accepted.
  float x = s->bridge2->transform.LocalEuler().x;
  EXPECT_TRUE(x < 0.5f || x > 359.5f) << x;  // +90 from -90
}

TEST_F(GapSwitchTest, LeverLocksToTheSwitchsSidewaysAxis) {
  struct Case {
    cw::Vec3 euler;
    int32_t code;
    bool turnedFrame;
  };
  const Case cases[] = {{{0, 0, 0}, 124, false}, {{0, 90, 0}, 118, false}, {{0, 45, 0}, 124, true}, {{0, 20, 0}, 124, true}};
  for (const Case& c : cases) {
    GapSlideLeverScript* s = MakeLever(c.euler);
    auto* body = s->lever->GetComponent<cw::RigidBody>();
    EXPECT_EQ(body->constraints, c.code) << c.euler.y;
    const cw::Quat frame = c.turnedFrame ? s->Owner()->transform.Rotation() : cw::kIdentity;
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::fabs(glm::dot(body->constraintFrame, frame)), 1.0f, 1e-6f) << c.euler.y;
  }
}

TEST_F(GapSwitchTest, LeverThrownAtItsLimitWhateverMovedIt) {
  GapSlideLeverScript* s = MakeLever({0, 0, 0});
  s->lever->transform.SetLocalPosition({-4.89f, 1, -10});
  Frames(2);
  EXPECT_FALSE(s->bridgeActivated);
  s->lever->transform.SetLocalPosition({-4.9f, 1, -10});  // exactly at the limit counts
  Frames(1);
  EXPECT_TRUE(s->bridgeActivated);
  EXPECT_TRUE(s->onCircle->ActiveSelf());
  EXPECT_FALSE(s->offCircle->ActiveSelf());
  EXPECT_FALSE(s->lever->GetComponent<cw::BoxCollider>()->IsEnabled());
  EXPECT_TRUE(s->lever->GetComponent<cw::RigidBody>()->isKinematic);
  EXPECT_EQ(game->currentScore, 5);
  RunFor(1.0f);
  EXPECT_NEAR(s->bridge->transform.LocalPosition().y, 0.0f, 1e-4f);
  // Pushing further past the limit after the throw must not pay a second time.
  s->lever->transform.SetLocalPosition({-6.0f, 1, -10});
  Frames(3);
  EXPECT_EQ(game->currentScore, 5);
}

TEST_F(GapSwitchTest, LeverWithoutBridgeNeverThrows) {
  GapSlideLeverScript* s = MakeLever({0, 0, 0});
  // The bridge is destroyed and a frame passes before the lever moves, so the script meets a
  // reference that is already empty.
  cw::SceneObject::Destroy(s->bridge.Get());
  Frames(1);
  s->lever->transform.SetLocalPosition({-8.0f, 1, -10});
  Frames(3);
  EXPECT_FALSE(s->bridgeActivated);
  EXPECT_EQ(game->currentScore, 0);
}
