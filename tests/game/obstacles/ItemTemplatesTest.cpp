// The obstacle item templates as stored: each loads without a content error, and carries what the
// contact rules rely on (loose pieces on the scoring layer with a body and ObstaclePiece, planks with
// their plank, clubs with their body, the checkpoint's tagged trigger with its flag and confetti).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/CapsuleCollider.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/physics/colliders/SphereCollider.h"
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
#include "tests/support/ContentFixture.h"
#include "tests/support/CaseNames.h"

namespace {

// Every wall and pile of the item kinds table.
const std::vector<std::string> kLooseKinds = gametest::ShippedKindNames({"Wall"});

class ItemTemplates : public cw::test::ContentFixture {
 protected:

  // Returns null when the template or its root is missing. The pointer belongs to the template
  // kept in `held`, and the next Load replaces that, so use one root before loading another.
  const cw::SceneObject* Load(const std::string& kind) {
    auto tpl = cw::Assets::Load<cw::Template>("Items/" + kind);
    held = tpl;
    if (!tpl || !tpl->Root()) return nullptr;
    return tpl->Root();
  }

  // Joins the recorded content errors into one text, one per line, so a failed count says which
  // file and field caused it.
  std::string Errors() const {
    std::string out;
    for (const auto& e : cw::ContentErrors::All()) out += e.file + " " + e.field + ": " + e.message + "\n";
    return out;
  }

  // Keeps the last loaded template alive while a test reads through the raw root pointer.
  std::shared_ptr<cw::Template> held;
};

class LooseKinds : public ItemTemplates, public ::testing::WithParamInterface<std::string> {};

TEST_P(LooseKinds, AreLoosePiecesOnTheScoringLayer) {
  const cw::SceneObject* root = Load(GetParam());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
  EXPECT_NE(root->GetComponent<ObstacleBuilder>(), nullptr);
  // The result is the number of faults found, so a shipped item must give 0; ItemContentCheck
  // below shows a broken one giving 2.
  EXPECT_EQ(PlayerSensor::CheckContent(*root, GetParam()), 0);

  int pieces = 0;
  for (const cw::SceneObject* child : root->Children()) {
    // Lift volumes share the wall's root with the pieces but follow other rules, so they are
    // checked here and left out of the piece count.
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
    // A grabbable child is a club: its `rb` must be the body on the same object, and it must not
    // carry the tag that every other piece needs.
    if (auto* club = child->GetComponent<GrabbableObject>()) {
      EXPECT_EQ(club->rb.Get(), child->GetComponent<cw::RigidBody>()) << child->name;
      EXPECT_NE(child->tag, "Obstacle") << "a club in the hand must not kill the runner";
    } else {
      EXPECT_EQ(child->tag, "Obstacle") << child->name;
    }
    ++pieces;
  }
  // The smallest walls counted by name below, such as CubesWall_4x3, hold 12 pieces, so a lower
  // count means that part of an item was lost.
  EXPECT_GE(pieces, 12);
}

INSTANTIATE_TEST_SUITE_P(Items, LooseKinds, ::testing::ValuesIn(kLooseKinds),
                         cw::test::CaseName());

// The bounds of an object's solid colliders.
struct Box {
  // Starts inside out, so the first point sets both corners. A box that got no point keeps lo
  // above hi, which is how callers recognise an empty one.
  cw::Vec3 lo{1e9f}, hi{-1e9f};
  void Add(cw::Vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
};

// In the frame of the template's root (which sits at the origin); children count too.
Box SolidBounds(const cw::SceneObject& o) {
  Box box;
  const cw::Mat4& frame = o.transform.LocalToWorld();
  auto addBox = [&](cw::Vec3 centre, cw::Vec3 half) {
    // The three low bits of i choose the sign on x, y and z: i = 5 gives +x, -y, +z. All eight
    // corners are transformed because a turned box can have any of them as its extreme.
    for (int i = 0; i < 8; ++i) {
      const cw::Vec3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
      box.Add(cw::Vec3(frame * cw::Vec4(centre + corner, 1.0f)));
    }
  };
  for (const auto* c : o.GetComponents<cw::Collider>()) {
    // Triggers block nothing, so they do not count as solid.
    if (c->isTrigger) continue;
    if (auto* b = dynamic_cast<const cw::BoxCollider*>(c)) addBox(b->center, 0.5f * b->size);
    // A sphere is measured by the cube around it. That is exact when unturned and too large when
    // turned: radius 1 at 45 degrees reaches about 1.41, so the bounds err on the large side.
    if (auto* s = dynamic_cast<const cw::SphereCollider*>(c)) addBox(s->center, cw::Vec3(s->radius));
    if (auto* k = dynamic_cast<const cw::CapsuleCollider*>(c)) {
      cw::Vec3 half(k->radius);
      // `direction` indexes the long axis, 0 to 2 for x to z, and the clamp keeps the index in
      // range. The half length is never less than the radius: height 0.6 with radius 0.5 gives
      // 0.5, not 0.3.
      half[std::clamp(k->direction, 0, 2)] = std::max(0.5f * k->height, k->radius);
      addBox(k->center, half);
    }
    if (auto* m = dynamic_cast<const cw::MeshCollider*>(c)) {
      std::shared_ptr<cw::Mesh> mesh = m->sharedMesh;
      // A collider without a mesh of its own is measured by the mesh in the object's MeshHolder;
      // with neither, it adds nothing.
      if (!mesh) {
        if (auto* holder = o.GetComponent<cw::MeshHolder>()) mesh = holder->sharedMesh;
      }
      if (mesh && !mesh->vertices.empty()) {
        cw::Vec3 lo(1e9f), hi(-1e9f);
        for (const cw::Vec3& v : mesh->vertices) {
          lo = glm::min(lo, v);
          hi = glm::max(hi, v);
        }
        addBox(0.5f * (lo + hi), 0.5f * (hi - lo));
      }
    }
  }
  for (const cw::SceneObject* child : o.Children()) {
    const Box b = SolidBounds(*child);
    // Adding an empty child box would stretch the result to 1e9 in both directions.
    if (b.lo.x > b.hi.x) continue;  // nothing solid there
    // The child's corners already went through its full transform, so they are in the same frame
    // as this box and are added as they are.
    box.Add(b.lo);
    box.Add(b.hi);
  }
  return box;
}

// Measures the shipped runner's hand once per test, so the walls can be compared with the space
// its solid boxes fill.
class HandReach : public ItemTemplates {
 protected:
  void SetUp() override {
    ItemTemplates::SetUp();
    runner = cw::Assets::Load<cw::Template>("Runner/Player");
    ASSERT_TRUE(runner && runner->Root());
    for (const cw::SceneObject* child : runner->Root()->Children()) {
      if (child->name == "Hand") hand = child;
    }
    ASSERT_NE(hand, nullptr);
    // The hand's own boxes around its origin.
    const cw::Vec3 rest = hand->transform.LocalPosition();
    const Box b = SolidBounds(*hand);
    // Stored as offsets from the hand's origin, so a test can add any hand height to them, resting
    // or lifted. This counts on the runner's root being at the origin, as SolidBounds does.
    reachLo = b.lo - rest;
    reachHi = b.hi - rest;
  }
  // Held apart from `held`, since loading the walls replaces that one while `hand` still points
  // into this template.
  std::shared_ptr<cw::Template> runner;
  const cw::SceneObject* hand = nullptr;
  cw::Vec3 reachLo{0.0f}, reachHi{0.0f};
};

// A hand that is never steered must not clear anything: at rest it is beside every wall, not in it.
TEST_F(HandReach, TheRestingHandIsClearOfEveryWall) {
  const float restX = hand->transform.LocalPosition().x;
  // The hand's edge nearest the track's middle. With the hand at x = 6 reaching 1 to each side,
  // the edges are 5 and 7, and 5 is taken.
  const float handNear = std::min(std::fabs(restX + reachLo.x), std::fabs(restX + reachHi.x));
  EXPECT_GT(std::fabs(restX), 0.0f);
  for (const std::string& kind : kLooseKinds) {
    const cw::SceneObject* root = Load(kind);
    ASSERT_NE(root, nullptr) << kind;
    for (const cw::SceneObject* piece : root->Children()) {
      if (piece->layer == 12) continue;
      const Box b = SolidBounds(*piece);
      ASSERT_LT(b.lo.x, b.hi.x) << kind << " " << piece->name << " has no solid collider";
      // The piece's outermost edge on either side is used, so the 0.3 gap holds whichever side the
      // hand rests on.
      EXPECT_LT(std::max(std::fabs(b.lo.x), std::fabs(b.hi.x)) + 0.3f, handNear) << kind << " " << piece->name;
    }
  }
}

// The hand strikes every wall from its bottom row up at the height it rests at: its lowest box is
// below the top of every bottom row and its tallest reaches the next row. A lift volume, where a wall
// has one, must not lift it over the bottom row either.
TEST_F(HandReach, TheHandStrikesEveryWallsBottomRow) {
  const float restY = hand->transform.LocalPosition().y;
  for (const std::string& kind : kLooseKinds) {
    const cw::SceneObject* root = Load(kind);
    ASSERT_NE(root, nullptr) << kind;
    float bottomRowTop = 1e9f;
    for (const cw::SceneObject* piece : root->Children()) {
      if (piece->layer == 12) continue;
      const Box b = SolidBounds(*piece);
      // A piece whose base is under 0.2 belongs to the bottom row. The lowest top is kept, because
      // the hand has to hit even the shortest of them.
      if (b.lo.y < 0.2f) bottomRowTop = std::min(bottomRowTop, b.hi.y);
    }
    ASSERT_LT(bottomRowTop, 1e9f) << kind << " has no piece on the ground";
    EXPECT_LT(restY + reachLo.y + 0.1f, bottomRowTop) << kind << ": the resting hand passes over the bottom row";
    EXPECT_GT(restY + reachHi.y, bottomRowTop + 0.25f) << kind << ": the resting hand is under the second row";
    for (const cw::SceneObject* lift : root->Children()) {
      if (lift->layer != 12) continue;
      // The hand's height in a lift volume is taken as the volume's own y, but at most 8: a volume
      // at y = 10 is checked as 8.
      const float handLow = std::min(lift->transform.LocalPosition().y, 8.0f) + reachLo.y;
      EXPECT_LT(handLow + 0.25f, bottomRowTop) << kind << ": the lifted hand passes over the bottom row";
    }
  }
}

TEST_F(ItemTemplates, WallsHoldThePiecesTheirNamesPromise) {
  struct Count {
    const char* kind;
    size_t pieces;
  };
  // For the plain walls the count is the product of the sizes, as 6 x 3 x 3 = 54. The pyramid adds
  // its layers, 25 + 16 + 9 + 4 + 1 = 55, while the bond wall holds 12 and not 15.
  for (const Count& c : {Count{"CubesWall_4x3", 12}, Count{"CubesWall_6x3x3", 54}, Count{"CubesWall_5x3x2", 30},
                         Count{"SpheresWall_3x3x3", 27}, Count{"SpheresWall_6x2x5", 60}, Count{"ColumnsWall_7x2", 14},
                         Count{"CubesPyramid_Base5x5", 55}, Count{"ColumnsWithBalls_5x3", 30},
                         Count{"CubesBond_5x3", 12}}) {
    const cw::SceneObject* root = Load(c.kind);
    ASSERT_NE(root, nullptr) << c.kind;
    size_t n = 0;
    // Only direct children with a body are counted, so a lift volume without one does not raise
    // the number.
    for (const cw::SceneObject* child : root->Children()) n += child->GetComponent<cw::RigidBody>() != nullptr;
    EXPECT_EQ(n, c.pieces) << c.kind;
  }
}

TEST_F(ItemTemplates, PlanksCarryTheirPlank) {
  for (const char* kind : {"PlanksVertical1", "PlanksHorizontal1"}) {
    const cw::SceneObject* root = Load(kind);
    ASSERT_NE(root, nullptr) << kind;
    EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
    auto* plank = root->GetComponent<PlankObstacle>();
    ASSERT_NE(plank, nullptr) << kind;
    ASSERT_TRUE(plank->plank) << kind;
    EXPECT_NE(plank->plank->GetComponent<cw::RigidBody>(), nullptr);
    EXPECT_NE(plank->plank->GetComponent<cw::MeshRenderer>(), nullptr);
    // Right and wrong must differ in green; a pair that differed in red alone would fail here.
    EXPECT_NE(plank->plankWrong.g, plank->plankCorrect.g);
  }
}

TEST_F(ItemTemplates, TheCheckpointIsATaggedTriggerWithItsFlag) {
  const cw::SceneObject* root = Load("Checkpoint");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
  auto* flag = root->GetComponentInChildren<FlagCheckpoint>(true);
  ASSERT_NE(flag, nullptr);
  // The flag may sit below the item's root, so tag and trigger are read from the object that
  // carries it.
  const cw::SceneObject* gate = flag->Owner();
  EXPECT_EQ(gate->tag, "Checkpoint");
  ASSERT_NE(gate->GetComponent<cw::Collider>(), nullptr);
  EXPECT_TRUE(gate->GetComponent<cw::Collider>()->isTrigger);
  EXPECT_FALSE(flag->activated);
  ASSERT_TRUE(flag->flag);
  ASSERT_TRUE(flag->confetti1);
  ASSERT_TRUE(flag->confetti2);
  EXPECT_FALSE(flag->confetti1->ActiveSelf());
  EXPECT_NE(flag->confetti1->GetComponent<cw::ParticleEffect>(), nullptr);
}

TEST_F(ItemTemplates, TheShieldPickupCarriesItsMarker) {
  const cw::SceneObject* root = Load("ShieldPickup");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u) << Errors();
  EXPECT_NE(root->GetComponent<ShieldScript>(), nullptr);
}

TEST(ItemContentCheck, ReportsBodilessObstaclesAndStrayFinishLines) {
  cw::test::ContentScope content;
  // Builds a two-fault item in memory: an obstacle with a collider but no body, and a finish line
  // inside an item. Each gives one error, reported in the order of the children with the object's
  // path in `field`.
  auto tpl = cw::Template::FromNode(nlohmann::json{
      {"name", "Broken"},
      {"children", nlohmann::json::array({{{"name", "Loose"}, {"tag", "Obstacle"}, {"components", {{{"type", "BoxCollider"}}}}},
                                          {{"name", "Line"}, {"tag", "Checkers"},
                                           {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}}}}})}});
  ASSERT_TRUE(tpl && tpl->Root());
  EXPECT_EQ(PlayerSensor::CheckContent(*tpl->Root(), "Items/Broken"), 2);
  ASSERT_EQ(cw::ContentErrors::Count(), 2u);
  EXPECT_EQ(cw::ContentErrors::All()[0].field, "Broken/Loose: tag");
  EXPECT_EQ(cw::ContentErrors::All()[1].field, "Broken/Line: tag");
}

}  // namespace
