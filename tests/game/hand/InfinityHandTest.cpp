// The tutorial hand: a seamless two-second figure eight that restarts from the centre when its object
// is enabled again, never with a second tween alongside.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIRect.h"
#include "hand/InfinityHand.h"

namespace {

class InfinityHandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<cw::World>();
    holder = cw::SceneObject::Create("HandTrack");
    hand = cw::SceneObject::Create("Hand", holder);
    rect = hand->AddComponent<cw::UIRect>();
    rect->SetAnchoredPosition(cw::Vec2(30.0f, -12.0f));
    holder->SetActive(false);
    holder->AddComponent<InfinityHand>()->slidingHand = hand;
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) world->Frame(1.0f / 60.0f);
  }
  cw::Vec3 Pos() const { return hand->transform.LocalPosition(); }

  std::unique_ptr<cw::World> world;
  cw::SceneObject* holder = nullptr;
  cw::SceneObject* hand = nullptr;
  cw::UIRect* rect = nullptr;
};

TEST_F(InfinityHandTest, DrawsTheRightLoopThenTheLeftAndEndsWhereItBegan) {
  holder->SetActive(true);
  EXPECT_EQ(rect->AnchoredPosition(), cw::Vec2(0.0f));
  EXPECT_EQ(cw::Tween::CountFor(hand), 1);
  float maxX = 0, minX = 0;
  bool rightFirst = false;
  for (int k = 0; k < 120; ++k) {
    Frames(1);
    maxX = std::max(maxX, Pos().x);
    minX = std::min(minX, Pos().x);
    if (k == 30) rightFirst = Pos().x > 50.0f;  // a quarter lap in: at the far right point
  }
  EXPECT_TRUE(rightFirst);
  EXPECT_NEAR(maxX, 95.0f, 3.0f);
  EXPECT_NEAR(minX, -95.0f, 3.0f);
  // Two seconds: one lap, back at the centre, and the loop goes on.
  EXPECT_NEAR(Pos().x, 0.0f, 1e-3f);
  EXPECT_NEAR(Pos().y, 0.0f, 1e-3f);
  Frames(30);
  EXPECT_GT(Pos().x, 50.0f);
}

TEST_F(InfinityHandTest, EnablingAgainRestartsFromTheCentreWithOneTween) {
  holder->SetActive(true);
  Frames(50);
  holder->SetActive(false);
  EXPECT_EQ(cw::Tween::CountFor(hand), 0);
  const cw::Vec3 stopped = Pos();
  Frames(10);
  EXPECT_EQ(Pos(), stopped);  // nothing moves it while disabled
  holder->SetActive(true);
  EXPECT_EQ(Pos(), cw::Vec3(0.0f));
  EXPECT_EQ(cw::Tween::CountFor(hand), 1);
  Frames(30);
  EXPECT_GT(Pos().x, 50.0f);  // a fresh lap: a quarter in, it is at the right loop again
  holder->GetComponent<InfinityHand>()->StartHandSequence();
  EXPECT_EQ(cw::Tween::CountFor(hand), 1);
}

}  // namespace
