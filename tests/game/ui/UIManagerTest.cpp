// The screen switcher: the main menu at once, every other screen after a fade-out and a fade-in, and
// what overlapping requests do to each other.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/ScreenGroup.h"
#include "ui/UIManager.h"
#include "tests/game/ui/EaseSamples.h"

namespace {

using Name = UIManager::CanvasName;
constexpr float kDt = 1.0f / 60.0f;
// The frame counts in the tests follow from this: 14 frames end just before a fade is over, 16
// just after it, and 40 or 60 cover a fade-out and a fade-in together.
constexpr float kFade = 0.25f;  // 15 frames

// Runs the manager in a bare world, without a game controller. Tests set the starting screens
// directly with SetShown and SetHidden, request a switch, step frames and compare the whole state
// of a screen: active flag, alpha and both input flags.
class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<cw::World>();
    cw::SceneObject* root = cw::SceneObject::Create("Screens");
    manager = root->AddComponent<UIManager>();
    manager->fadeTime = kFade;
    // The order matters: a screen's index here is the place the manager looks up for a CanvasName.
    // The tests rely on 0 for in-game, 1 for the main menu, 2 for level fail, 3 for level complete
    // and 4 for gradual unlock.
    for (int i = 0; i < 5; ++i) {
      cw::SceneObject* o = cw::SceneObject::Create("Screen" + std::to_string(i), root);
      groups[i] = o->AddComponent<cw::ScreenGroup>();
      manager->canvasGroups.emplace_back(groups[i]);
      SetHidden(i);
    }
  }
  void TearDown() override { world.reset(); }

  void SetShown(int i) {
    groups[i]->Owner()->SetActive(true);
    groups[i]->alpha = 1.0f;
    groups[i]->interactable = groups[i]->blocksTouches = true;
  }
  void SetHidden(int i) {
    groups[i]->Owner()->SetActive(false);
    groups[i]->alpha = 0.0f;
    groups[i]->interactable = groups[i]->blocksTouches = false;
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) world->Frame(kDt);
  }
  void ExpectShown(int i) {
    SCOPED_TRACE("screen " + std::to_string(i));
    EXPECT_TRUE(groups[i]->Owner()->ActiveSelf());
    EXPECT_FLOAT_EQ(groups[i]->alpha, 1.0f);
    EXPECT_TRUE(groups[i]->interactable);
    EXPECT_TRUE(groups[i]->blocksTouches);
  }
  void ExpectHidden(int i) {
    SCOPED_TRACE("screen " + std::to_string(i));
    EXPECT_FALSE(groups[i]->Owner()->ActiveSelf());
    EXPECT_FLOAT_EQ(groups[i]->alpha, 0.0f);
    EXPECT_FALSE(groups[i]->interactable);
    EXPECT_FALSE(groups[i]->blocksTouches);
  }

  std::unique_ptr<cw::World> world;
  UIManager* manager = nullptr;
  std::array<cw::ScreenGroup*, 5> groups{};
};

TEST_F(UIManagerTest, RegistersOnceAndASecondOneRemovesItsObject) {
  EXPECT_EQ(UIManager::instance, manager);
  cw::SceneObject* other = cw::SceneObject::Create("Other");
  UIManager* second = other->AddComponent<UIManager>();
  // The reference turns empty once the object is destroyed, so it can be tested after the frame,
  // when the plain pointers to the object and its component must no longer be used.
  cw::Ref<cw::SceneObject> otherRef(other);
  EXPECT_EQ(UIManager::instance, manager);
  EXPECT_NE(UIManager::instance, second);
  Frames(1);
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(UIManager::instance, manager);
}

TEST_F(UIManagerTest, MainMenuIsShownInTheSameCallWhileOthersFadeOut) {
  SetShown(0);
  manager->SwitchToCanvas(Name::MainMenuCanvas);
  ExpectShown(1);
  EXPECT_FLOAT_EQ(groups[0]->alpha, 1.0f);  // the fade begins with the next tween update
  Frames(7);
  EXPECT_GT(groups[0]->alpha, 0.0f);
  EXPECT_LT(groups[0]->alpha, 1.0f);
  EXPECT_TRUE(groups[0]->interactable);  // usable until the fade has ended
  // Together with the 7 frames above this makes 16, one more than the 15 of the fade.
  Frames(9);
  ExpectHidden(0);
  ExpectShown(1);
  for (int i = 2; i < 5; ++i) ExpectHidden(i);
}

TEST_F(UIManagerTest, OtherScreensFadeOutFullyBeforeTheRequestedOneFadesIn) {
  SetShown(1);
  manager->SwitchToCanvas(Name::InGameCanvas);
  // One frame short of the fade's 15, so the menu is still faintly visible and the requested
  // screen has not been activated.
  Frames(14);
  EXPECT_FALSE(groups[0]->Owner()->ActiveSelf());  // still waiting
  EXPECT_GT(groups[1]->alpha, 0.0f);
  Frames(2);
  ExpectHidden(1);
  EXPECT_TRUE(groups[0]->Owner()->ActiveSelf());
  EXPECT_LT(groups[0]->alpha, 1.0f);
  EXPECT_FALSE(groups[0]->interactable);  // reacts only once its fade-in is complete
  // The fade-in needs another 15 frames; 32 in all leave a little room for the frame on which each
  // fade starts.
  Frames(16);
  ExpectShown(0);
}

TEST_F(UIManagerTest, RequestForTheShownScreenFadesTheOthersAndLeavesItAsItWas) {
  SetShown(3);
  groups[3]->interactable = false;  // a flag the switch must not touch when the screen is already opaque
  // A second visible screen shows that the request still fades the others, even though its own
  // target needs nothing.
  groups[2]->Owner()->SetActive(true);
  groups[2]->alpha = 0.5f;
  manager->SwitchToCanvas(Name::LevelCompleteCanvas);
  Frames(40);
  EXPECT_TRUE(groups[3]->Owner()->ActiveSelf());
  EXPECT_FLOAT_EQ(groups[3]->alpha, 1.0f);
  EXPECT_FALSE(groups[3]->interactable);
  ExpectHidden(2);
}

TEST_F(UIManagerTest, ANewRequestDuringTheWaitEndsTheOldOneAndFadesItsScreen) {
  SetShown(1);
  groups[2]->Owner()->SetActive(true);
  groups[2]->alpha = 0.4f;  // B is partly visible
  manager->SwitchToCanvas(Name::LevelFailCanvas);  // B
  // Only a third of the 15-frame fade-out, so the first request has not yet begun to fade its
  // screen in.
  Frames(5);
  manager->SwitchToCanvas(Name::LevelCompleteCanvas);  // A, while B's switch waits
  Frames(60);
  ExpectHidden(2);  // never faded in, faded out by A's switch
  ExpectShown(3);
  ExpectHidden(1);
}

TEST_F(UIManagerTest, AScreenHalfwayThroughItsFadeInIsNotFadedOutAndFinishesAsBegun) {
  SetShown(1);
  manager->SwitchToCanvas(Name::InGameCanvas);
  // 16 frames finish the menu's fade-out, and 7 of the next 15 bring the in-game screen about
  // halfway.
  Frames(16 + 7);  // the in-game screen is halfway in
  ASSERT_GT(groups[0]->alpha, 0.0f);
  ASSERT_LT(groups[0]->alpha, 1.0f);
  manager->SwitchToCanvas(Name::InGameCanvas);
  // Each later alpha must be no lower than the one before, which would catch a repeated request
  // that restarts the fade or turns it round.
  float last = groups[0]->alpha;
  for (int k = 0; k < 10; ++k) {
    Frames(1);
    EXPECT_GE(groups[0]->alpha, last);  // never fades back out
    last = groups[0]->alpha;
  }
  Frames(30);
  ExpectShown(0);
}

TEST_F(UIManagerTest, TheGradualUnlockScreenSwitchesLikeAnyOther) {
  SetShown(1);
  manager->SwitchToCanvas(Name::GradualUnlockCanvas);
  Frames(40);
  ExpectShown(4);
  ExpectHidden(1);
}

TEST_F(UIManagerTest, AScreenWithoutAGroupShowsNothingButTheOthersStillFade) {
  SetShown(1);
  // Leaves places 0 to 2, so level complete, at 3, has no group in the manager. The fixture still
  // holds that screen and can check that it stayed hidden.
  manager->canvasGroups.resize(3);
  manager->SwitchToCanvas(Name::LevelCompleteCanvas);
  Frames(40);
  ExpectHidden(1);
  ExpectHidden(3);
}

TEST_F(UIManagerTest, AMainMenuRequestEndsAPendingSwitchAndAnyFadeOnTheMenu) {
  SetShown(1);
  manager->SwitchToCanvas(Name::InGameCanvas);  // starts fading the menu out
  Frames(5);
  manager->SwitchToCanvas(Name::MainMenuCanvas);
  // Checked before any frame runs: the request itself must lift the half-faded menu back to full
  // alpha.
  ExpectShown(1);
  // Long enough for the first switch to have hidden the menu and shown the in-game screen, had any
  // of it still been running.
  Frames(60);
  ExpectShown(1);
  ExpectHidden(0);
}

// A screen fades evenly: out over the fade time, then in over the next.
TEST_F(UIManagerTest, ScreensFadeOutAndInAtAnEvenPace) {
  SetShown(1);
  manager->SwitchToCanvas(Name::InGameCanvas);
  std::vector<float> out, in;
  for (int k = 0; k < 15; ++k) {
    Frames(1);
    out.push_back(groups[1]->alpha);
  }
  // Sampling goes straight on from the fade-out, since a frame stepped in between would shift the
  // samples against the curve. The 18 samples are three more than a fade lasts, so the end of the
  // fade-in is included despite its later start.
  for (int k = 0; k < 18; ++k) {
    Frames(1);
    in.push_back(groups[0]->alpha);
  }
  EXPECT_TRUE(uitest::FollowsEase(out, {1.0f, 0.0f, kFade, cw::Ease::Linear, -1, 1}));
  EXPECT_TRUE(uitest::FollowsEase(in, {0.0f, 1.0f, kFade, cw::Ease::Linear, -1, 2}));
}

}  // namespace
