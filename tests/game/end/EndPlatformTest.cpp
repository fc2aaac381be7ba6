/*
 * Checks how an end platform lays out its row of multiplier blocks and scatters its vases over the
 * frames that follow. Most tests build a small platform in code, where the amount, the vase
 * colliders and the collision mask can be chosen, and then step the world to let the platform do
 * its work. Blocks appear in the first frame, while vases come later under a child named "Vases".
 * A static counter records how many vase copies were made, which can be more than the number left
 * standing. The last tests load the shipped templates instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "end/EndPlatform.h"
#include "end/EndVase.h"
#include "end/MultiplierBlock.h"
#include "engine/core/Random.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "tests/support/GameWorldTest.h"
#include "ui/NumberFormat.h"

namespace {

// Counts the vase copies made from the test's vase template.
struct VaseCounter : cw::Component {
  CW_COMPONENT(VaseCounter)
  static inline int made = 0;
  // Counts creations only. A copy that is removed again stays in the number, which lets the tests
  // tell "never made" from "made and discarded".
  void OnCreate() override { ++made; }
  static void Reflect(cw::TypeBuilder<VaseCounter>&) {}
};
// Registration lets the vase node in MakePlatform refer to this component by its type name.
CW_REGISTER_TEST_COMPONENT(VaseCounter)

class EndPlatformTest : public cw::test::GameWorldTest {
 protected:
  // A platform built in code: a straight vase track 200 long, a vase with a small collider on layer 10
  // (or none), and a block template without geometry.
  EndPlatform* MakePlatform(int amount, bool vasesCollide, cw::LayerMask mask) {
    // The counter is static and would otherwise carry over from the test before.
    VaseCounter::made = 0;
    nlohmann::json vase = {{"name", "TestVase"}, {"layer", 10}, {"components", {{{"type", "VaseCounter"}}, {{"type", "EndVase"}}}}};
    // With no collider on the vases, they can't block one another's spots, so a test can expect
    // the full amount to be placed.
    if (vasesCollide) vase["components"].push_back({{"type", "SphereCollider"}, {"fields", {{"radius", 0.5}}}});
    nlohmann::json block = {{"name", "TestBlock"}, {"components", {{{"type", "MultiplierBlock"}}}}};

    cw::SceneObject* root = cw::SceneObject::Create("Platform");
    cw::SceneObject* trackObject = cw::SceneObject::Create("VaseTrack", root);
    auto* path = trackObject->AddComponent<cw::PathHolder>();
    path->points = {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}};
    path->MarkChanged();
    // The platform does its building once frames run, so the settings below must be in place
    // before the test steps the world.
    auto* platform = root->AddComponent<EndPlatform>();
    platform->trackVases = path;
    platform->vasePrefab = cw::Template::FromNode(vase);
    platform->multiplierBlockPrefab = cw::Template::FromNode(block);
    platform->vaseAmount = amount;
    platform->vaseBufferRadius = 3.0f;
    platform->vaseCollisionMask = mask;
    return platform;
  }

  // Null until vase placement has begun, so tests check the result before using it.
  static cw::SceneObject* Holder(EndPlatform* p) { return p->Owner()->FindChild("Vases"); }
  // Objects already marked for destruction can still be listed as children, so they are left out
  // of the count.
  static int CountChildren(const cw::SceneObject* o, const std::string& name) {
    int n = 0;
    for (const cw::SceneObject* c : o->Children()) n += c->name == name && !c->IsDestroying();
    return n;
  }
};

}  // namespace

TEST_F(EndPlatformTest, NinetyOneBlocksStandInTheFirstFrameBeforeAnyVase) {
  EndPlatform* p = MakePlatform(10, true, cw::LayerMask::Of(10));
  Frames(1);
  std::vector<MultiplierBlock*> blocks = p->Owner()->GetComponentsInChildren<MultiplierBlock>();
  ASSERT_EQ(blocks.size(), 91u);
  EXPECT_EQ(Holder(p), nullptr);  // the vase placement waits first
  EXPECT_EQ(VaseCounter::made, 0);
  // Blocks stand 13.22 apart from z = 241, and their values rise by a tenth. Block 45 is at 241 +
  // 594.9 = 835.9 with 5.5, and block 90, the last, is at 1430.8 with 10.0.
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_NEAR(blocks[i]->Owner()->transform.LocalPosition().z, 241.0f + 13.22f * static_cast<float>(i), 0.01f);
    EXPECT_FLOAT_EQ(blocks[i]->multiplier, static_cast<float>(10 + i) * 0.1f);
  }
}

TEST_F(EndPlatformTest, NoVasesWantedGivesAnEmptyHolder) {
  EndPlatform* p = MakePlatform(0, true, cw::LayerMask::Of(10));
  // Half a second is enough for the wait before placement to pass. The holder is made even when
  // there is nothing to put in it.
  RunFor(0.5f);
  ASSERT_NE(Holder(p), nullptr);
  EXPECT_TRUE(Holder(p)->Children().empty());
  EXPECT_EQ(VaseCounter::made, 0);
}

TEST_F(EndPlatformTest, WithNothingInTheWayExactlyTheAmountIsPlacedWithinTheRules) {
  // Spots are picked at random, so a fixed seed makes the run repeatable.
  cw::Random::Seed(7);
  EndPlatform* p = MakePlatform(25, false, cw::LayerMask::Of(10));
  RunFor(8.0f);
  cw::SceneObject* holder = Holder(p);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(CountChildren(holder, "TestVase"), 25);
  EXPECT_LE(VaseCounter::made, 26);  // at most one row copy found the limit reached, and it is gone
  for (const cw::SceneObject* v : holder->Children()) {
    cw::Vec3 at = v->transform.Position();
    EXPECT_GE(at.z, 30.0f - 1e-3f);
    EXPECT_LE(at.z, 160.0f + 1e-3f);  // length 200 - 40
    EXPECT_LE(std::fabs(at.x), 8.0f + 1e-3f);
    EXPECT_NEAR(v->transform.Euler().z, 0.0f, 1e-3f);  // upright
    EXPECT_LT(at.y, 50.0f);                            // none left parked above the platform
  }
  // The platform's own list of its vases is every vase under it, in the order they stand there; the
  // copy that found the limit reached is gone from both.
  std::vector<EndVase*> listed;
  // The list can keep references to vases that are gone, as the blocked test below shows, so these
  // are dropped before comparing.
  for (const cw::Ref<EndVase>& v : p->Vases()) {
    if (v && !v->IsDestroying()) listed.push_back(v.Get());
  }
  EXPECT_EQ(listed, p->Owner()->GetComponentsInChildren<EndVase>());
  EXPECT_EQ(listed.size(), 25u);
}

// Here the vases have colliders on layer 10, the layer the mask looks at, so vases already placed
// can reject a new spot.
TEST_F(EndPlatformTest, VasesKeepClearOfEachOther) {
  cw::Random::Seed(11);
  EndPlatform* p = MakePlatform(30, true, cw::LayerMask::Of(10));
  RunFor(10.0f);
  cw::SceneObject* holder = Holder(p);
  ASSERT_NE(holder, nullptr);
  std::vector<cw::Vec3> spots;
  for (const cw::SceneObject* v : holder->Children()) {
    if (!v->IsDestroying()) spots.push_back(v->transform.Position());
  }
  // Rejected spots may leave fewer than 30 vases. This lower limit makes sure the pair check below
  // has something to compare.
  ASSERT_GT(spots.size(), 5u);
  for (size_t i = 0; i < spots.size(); ++i) {
    for (size_t j = i + 1; j < spots.size(); ++j) {
      // A spot is free when a sphere of 3 around it touches no vase collider (radius 0.5).
      EXPECT_GT(glm::length(spots[i] - spots[j]), 3.0f) << i << " " << j;
    }
  }
}

TEST_F(EndPlatformTest, EveryAttemptBlockedUsesOneCopyAndRemovesIt) {
  EndPlatform* p = MakePlatform(5, true, cw::LayerMask::Of(10));
  cw::SceneObject* blocker = cw::SceneObject::Create("Blocker");
  blocker->layer = 10;
  // The box is centred on the origin and reaches 200 to each side and 300 along z, so it covers
  // the whole 200 long track and no spot is free.
  blocker->AddComponent<cw::BoxCollider>()->size = {400, 50, 600};
  RunFor(0.5f);
  cw::SceneObject* holder = Holder(p);
  ASSERT_NE(holder, nullptr);
  // Five vases were wanted, but the first copy to find no free spot ends the placement. The copy
  // is destroyed, and its entry stays in the list as a dead reference.
  EXPECT_EQ(VaseCounter::made, 1);
  EXPECT_TRUE(holder->Children().empty());
  ASSERT_EQ(p->Vases().size(), 1u);
  EXPECT_TRUE(p->Vases().front().IsGone());
}

TEST_F(EndPlatformTest, TheShippedPlatformBuildsItsTrackBlocksAndVases) {
  // The classic locale fixes the decimal point, so the label texts compared below don't depend on
  // the machine.
  NumberFormat::SetDeviceLocale(std::locale::classic());
  auto tmpl = cw::Assets::Load<cw::Template>("End/EndPlatform");
  ASSERT_NE(tmpl, nullptr);
  cw::SceneObject* root = tmpl->Instantiate(cw::Vec3(0.0f), cw::kIdentity, nullptr);
  auto* p = root->GetComponent<EndPlatform>();
  ASSERT_NE(p, nullptr);
  Frames(1);
  std::vector<MultiplierBlock*> blocks = root->GetComponentsInChildren<MultiplierBlock>();
  ASSERT_EQ(blocks.size(), 91u);
  EXPECT_EQ(blocks.front()->label->text, "x1.0");
  EXPECT_EQ(blocks.back()->wallLabel->text, "x10.0");
  EXPECT_NE(p->trackVases->Owner()->FindChild("TrackMesh"), nullptr);
  RunFor(8.0f);
  ASSERT_NE(Holder(p), nullptr);
  // The amount is taken from the template, so changing it in the content needs no change here.
  EXPECT_EQ(CountChildren(Holder(p), "Vase"), p->vaseAmount);
  EXPECT_EQ(cw::ContentErrors::Count(), 0u);
  NumberFormat::ResetDeviceLocale();
}

using EndContent = cw::test::ContentFixture;

TEST_F(EndContent, TemplatesLoadWithoutProblems) {
  for (const char* path : {"End/EndPlatform", "End/Vase", "End/MultiplierBlock", "Items/GapButtons",
                           "Items/GapSlideLever", "Items/GapPlank"}) {
    EXPECT_NE(cw::Assets::Load<cw::Template>(path), nullptr) << path;
  }
  // Each recorded problem becomes a failure of its own, so one run shows them all.
  for (const auto& e : cw::ContentErrors::All()) ADD_FAILURE() << e.file << " " << e.field << ": " << e.message;
}
