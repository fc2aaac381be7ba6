// The obstacle item templates as stored: each loads without a content error, and carries what the
// contact rules rely on (loose pieces on the scoring layer with a body and ObstaclePiece, planks with
// their plank, clubs with their body, the checkpoint's tagged trigger with its flag and confetti).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "hand/GrabbableObject.h"
#include "obstacles/ObstacleBuilder.h"
#include "obstacles/ObstaclePiece.h"
#include "obstacles/PlankObstacle.h"
#include "runner/FlagCheckpoint.h"
#include "runner/PlayerSensor.h"
#include "runner/ShieldScript.h"
#include "tests/game/ItemKindRows.h"

namespace {

// Every wall and pile of the item kinds table.
const std::vector<std::string> kLooseKinds = gametest::ShippedKindNames({"Wall"});

// Both the recorded content errors and the loaded assets are global, so they are emptied before
// and after each test. Without that, an error count checked here could include problems from
// another test's loads.
class ItemTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    cw::ContentErrors::SetQuiet(true);
    cw::ContentErrors::Clear();
    cw::Assets::Clear();
    cw::Assets::SetRoot(CW_SOURCE_DIR "/content");
  }
  void TearDown() override {
    cw::ContentErrors::Clear();
    cw::Assets::Clear();
  }

  // Returns a pointer into the template's own object tree, not an instance. The template is kept
  // alive through `held`, which the next call overwrites, so finish with one root before loading
  // another. A template that fails to load, or has no root, gives null.
  const cw::SceneObject* Load(const std::string& kind) {
    auto tpl = cw::Assets::Load<cw::Template>("Items/" + kind);
    held = tpl;
    if (!tpl || !tpl->Root()) return nullptr;
    return tpl->Root();
  }

  // Joins the recorded errors into one text, a line each, so a failed count also shows which file
  // and field caused it.
  std::string Errors() const {
    std::string out;
    for (const auto& e : cw::ContentErrors::All()) out += e.file + " " + e.field + ": " + e.message + "\n";
    return out;
  }

  std::shared_ptr<cw::Template> held;
};

// One test run per kind name, each with the fixture's fresh error list and assets.
class LooseKinds : public ItemTemplates, public ::testing::WithParamInterface<std::string> {};

TEST_P(LooseKinds, AreLoosePiecesOnTheScoringLayer) {
  const cw::SceneObject* root = Load(GetParam());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
  EXPECT_NE(root->GetComponent<ObstacleBuilder>(), nullptr);
  // The return value is the number of problems found, as the last test shows with its 2, so a
  // shipped kind must give 0.
  EXPECT_EQ(PlayerSensor::CheckContent(*root, GetParam()), 0);

  int pieces = 0;
  for (const cw::SceneObject* child : root->Children()) {
    // Lift volumes sit among the pieces but are no pieces themselves. They need only be triggers
    // placed above y = 1, and the `continue` keeps them out of both the layer 10 checks and the
    // piece count.
    if (child->layer == 12) {  // a lift volume
      ASSERT_NE(child->GetComponent<cw::Collider>(), nullptr);
      EXPECT_TRUE(child->GetComponent<cw::Collider>()->isTrigger);
      EXPECT_GT(child->transform.LocalPosition().y, 1.0f);
      continue;
    }
    EXPECT_EQ(child->layer, 10) << child->name;
    EXPECT_NE(child->GetComponent<cw::RigidBody>(), nullptr) << child->name;
    EXPECT_NE(child->GetComponent<cw::MeshRenderer>(), nullptr) << child->name;
    EXPECT_NE(child->GetComponent<ObstaclePiece>(), nullptr) << child->name;
    // A club is told apart by its GrabbableObject, whose `rb` must point to the body on that same
    // object. Its tag rule is the reverse of the one for other pieces, which must be tagged
    // Obstacle.
    if (auto* club = child->GetComponent<GrabbableObject>()) {
      EXPECT_EQ(club->rb.Get(), child->GetComponent<cw::RigidBody>()) << child->name;
      EXPECT_NE(child->tag, "Obstacle") << "a club in the hand must not kill the runner";
    } else {
      EXPECT_EQ(child->tag, "Obstacle") << child->name;
    }
    ++pieces;
  }
  // Clubs are counted and lift volumes are not. A wall of 4 x 3, as in the next test, just meets
  // this minimum.
  EXPECT_GE(pieces, 12);
}

// The names are read during static initialisation, before any SetUp. If the table can't be read,
// the list holds the single entry "<no item kinds table>", so the suite fails on a name that is no
// template instead of running no cases.
INSTANTIATE_TEST_SUITE_P(Items, LooseKinds, ::testing::ValuesIn(kLooseKinds));

TEST_F(ItemTemplates, WallsHoldThePiecesTheirNamesPromise) {
  struct Count {
    const char* kind;
    size_t pieces;
  };
  // The count is the product of the sizes in the name: 6x3x3 gives 54. Two kinds differ: the
  // pyramid adds up its square layers, 25 + 16 + 9 + 4 + 1 = 55, and ColumnsWithBalls_5x3 holds
  // two pieces for each of its 15 places, so 30.
  for (const Count& c : {Count{"CubesWall_4x3", 12}, Count{"CubesWall_6x3x3", 54}, Count{"CubesWall_5x3x2", 30},
                         Count{"SpheresWall_3x3x3", 27}, Count{"SpheresWall_6x2x5", 60}, Count{"ColumnsWall_7x2", 14},
                         Count{"CubesPyramid_Base5x5", 55}, Count{"ColumnsWithBalls_5x3", 30}}) {
    const cw::SceneObject* root = Load(c.kind);
    ASSERT_NE(root, nullptr) << c.kind;
    size_t n = 0;
    // The comparison adds 1 for a child with a rigid body and 0 for one without, so a bodiless
    // child doesn't raise the count.
    for (const cw::SceneObject* child : root->Children()) n += child->GetComponent<cw::RigidBody>() != nullptr;
    EXPECT_EQ(n, c.pieces) << c.kind;
  }
}

TEST_F(ItemTemplates, PlanksCarryTheirPlank) {
  for (const char* kind : {"PlanksVertical1", "PlanksHorizontal1"}) {
    const cw::SceneObject* root = Load(kind);
    ASSERT_NE(root, nullptr) << kind;
    // Errors are not cleared between the two kinds, so a problem in the first also shows up in the
    // check of the second.
    EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
    auto* plank = root->GetComponent<PlankObstacle>();
    ASSERT_NE(plank, nullptr) << kind;
    ASSERT_TRUE(plank->plank) << kind;
    EXPECT_NE(plank->plank->GetComponent<cw::RigidBody>(), nullptr);
    EXPECT_NE(plank->plank->GetComponent<cw::MeshRenderer>(), nullptr);
    // Only `g` is compared, so two values that share it fail here even if they differ elsewhere.
    EXPECT_NE(plank->plankWrong.g, plank->plankCorrect.g);
  }
}

TEST_F(ItemTemplates, TheCheckpointIsATaggedTriggerWithItsFlag) {
  const cw::SceneObject* root = Load("Checkpoint");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
  auto* flag = root->GetComponentInChildren<FlagCheckpoint>(true);
  ASSERT_NE(flag, nullptr);
  // The component may sit on a child, so the tag and the trigger are checked on the object that
  // carries it and not on the template's root.
  const cw::SceneObject* gate = flag->Owner();
  EXPECT_EQ(gate->tag, "Checkpoint");
  ASSERT_NE(gate->GetComponent<cw::Collider>(), nullptr);
  EXPECT_TRUE(gate->GetComponent<cw::Collider>()->isTrigger);
  EXPECT_FALSE(flag->activated);
  ASSERT_TRUE(flag->flag);
  ASSERT_TRUE(flag->confetti1);
  ASSERT_TRUE(flag->confetti2);
  // The template must store the confetti switched off and the checkpoint not yet activated.
  EXPECT_FALSE(flag->confetti1->ActiveSelf());
  EXPECT_NE(flag->confetti1->GetComponent<cw::ParticleEffect>(), nullptr);
}

TEST_F(ItemTemplates, TheShieldPickupCarriesItsMarker) {
  const cw::SceneObject* root = Load("ShieldPickup");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
  EXPECT_NE(root->GetComponent<ShieldScript>(), nullptr);
}

// Feeds CheckContent a template with two deliberate mistakes: an Obstacle with a collider but no
// rigid body, and a trigger tagged Checkers. It doesn't use the fixture, so it empties the error
// list itself.
TEST(ItemContentCheck, ReportsBodilessObstaclesAndStrayFinishLines) {
  cw::ContentErrors::SetQuiet(true);
  cw::ContentErrors::Clear();
  auto tpl = cw::Template::FromNode(nlohmann::json{
      {"name", "Broken"},
      {"children", nlohmann::json::array({{{"name", "Loose"}, {"tag", "Obstacle"}, {"components", {{{"type", "BoxCollider"}}}}},
                                          {{"name", "Line"}, {"tag", "Checkers"},
                                           {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}}}}})}});
  ASSERT_TRUE(tpl && tpl->Root());
  EXPECT_EQ(PlayerSensor::CheckContent(*tpl->Root(), "Items/Broken"), 2);
  // The count of 2 also shows that building the template from the node recorded nothing. The
  // errors come in child order, and each field names the path to the object and then the faulty
  // property.
  ASSERT_EQ(cw::ContentErrors::Count(), 2u);
  EXPECT_EQ(cw::ContentErrors::All()[0].field, "Broken/Loose: tag");
  EXPECT_EQ(cw::ContentErrors::All()[1].field, "Broken/Line: tag");
  // The two deliberate errors must not be left for a later test to count.
  cw::ContentErrors::Clear();
}

}  // namespace
