// The gradual unlock screen: a quarter per level, the finished reward waiting for the button, and the
// unfinished one moving on by itself.
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "game/CameraManager.h"
#include "level/LevelCreator.h"
#include "tests/game/ui/EaseSamples.h"
#include "tests/game/ui/UiGameFixture.h"
#include "ui/UIGradualUnlockCanvas.h"

namespace {

// Builds the unlock screen by hand from bare objects and steps its sequence at 60 frames a second.
// ShowGradualProgress writes the starting percentage at once, pauses a second and fills for a
// second; a full reward then shows title and button 0.25 s later and waits, while an unfinished
// one builds the level two seconds after the filling began. The tests check a few frames on either
// side of those moments.
class UIGradualUnlockCanvasTest : public UiGameFixture {
 protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    cw::SceneObject* o = cw::SceneObject::Create("GradualUnlock");
    canvas = o->AddComponent<UIGradualUnlockCanvas>();
    canvas->percentageLabel = cw::SceneObject::Create("Percentage", o)->AddComponent<cw::TextLabel>();
    canvas->fruitIconFill = cw::SceneObject::Create("Fill", o)->AddComponent<cw::Image>();
    canvas->seedTitleObject = cw::SceneObject::Create("Title", o);
    canvas->unlockButton = cw::SceneObject::Create("Unlock", o);
    // The rig rides under a runner until a build takes it out: that is how a build is seen here.
    runner = cw::SceneObject::Create("Runner");
    rig = cw::SceneObject::Create("CameraRig", runner);
    game->cameraManager = rig->AddComponent<CameraManager>();
    LevelCreator* creator = game->Owner()->AddComponent<LevelCreator>();
    creator->levelColors = {cw::Color32{120, 190, 242, 255}};
    game->levelCreator = creator;
    game->levelNames = {"NoSuchLevelA", "NoSuchLevelB"};
  }
  std::string Text() const { return canvas->percentageLabel->Text(); }
  float Fill() const { return canvas->fruitIconFill->FillAmount(); }
  float ButtonScale() const { return canvas->unlockButton->transform.LocalScale().x; }
  bool Built() const { return rig->transform.Parent() == nullptr; }

  UIGradualUnlockCanvas* canvas = nullptr;
  cw::SceneObject* runner = nullptr;
  cw::SceneObject* rig = nullptr;
};

TEST_F(UIGradualUnlockCanvasTest, EachLevelFillsOneQuarter) {
  // The values follow (level - 2) % 4 * 25: level 9 gives 7 % 4 = 3, so 75. Level 1 gives -25
  // because the C++ remainder keeps the sign.
  const std::pair<int, int> cases[] = {{1, -25}, {2, 0}, {3, 25}, {4, 50}, {5, 75}, {6, 0}, {9, 75}, {10, 0}};
  for (auto [level, from] : cases) EXPECT_EQ(UIGradualUnlockCanvas::StepStart(level), from) << level;
}

TEST_F(UIGradualUnlockCanvasTest, StepsForLevelsTwoToSixShowTheirStartAndEnd) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {2, "0%", "25%"}, {3, "25%", "50%"}, {4, "50%", "75%"}, {5, "75%", "100%"}, {6, "0%", "25%"}};
  for (auto [level, from, to] : cases) {
    SCOPED_TRACE(level);
    game->currentLevel = level;
    // The previous round's sequence is still waiting to build its level after 121 frames; left
    // running, it would overlap the new one.
    canvas->StopAllSequences();
    canvas->ShowGradualProgress();
    EXPECT_EQ(Text(), from);
    EXPECT_FALSE(canvas->seedTitleObject->ActiveSelf());
    EXPECT_FLOAT_EQ(ButtonScale(), 0.0f);
    Frames(60 + 30);  // a second's pause, then half the filling
    EXPECT_TRUE(canvas->UpdatingPercentage());
    // Frame 121, just past the end of the filling at 120 and well before a build at 180.
    Frames(31);
    EXPECT_EQ(Text(), to);
    // stof stops at the percent sign, so "25%" reads as 25 and the fill must be 0.25.
    EXPECT_NEAR(Fill(), std::stof(to) / 100.0f, 1e-5f);
  }
}

TEST_F(UIGradualUnlockCanvasTest, AFullRewardShowsTheTitleAndButtonAndWaitsForThePress) {
  game->currentLevel = 5;
  canvas->ShowGradualProgress();
  // Frame 134; the title is due at 120 + 15 = 135, and the next check falls on 136.
  Frames(60 + 60 + 14);  // filling complete, 0.25 s not yet over
  EXPECT_FALSE(canvas->seedTitleObject->ActiveSelf());
  Frames(2);
  EXPECT_TRUE(canvas->seedTitleObject->ActiveSelf());
  EXPECT_FALSE(canvas->UpdatingPercentage());
  Frames(31);
  EXPECT_NEAR(ButtonScale(), 1.0f, 1e-5f);
  // Five idle seconds show that a full reward does not build by itself.
  Frames(300);
  EXPECT_FALSE(Built());
  canvas->UnlockButtonClicked();
  // No frame runs after the press, so the build must happen inside the click call.
  EXPECT_TRUE(Built());
}

// The reward fills at an even pace, and the unlock button pops up with a bounce.
TEST_F(UIGradualUnlockCanvasTest, TheRewardFillsEvenlyAndTheButtonBouncesIn) {
  game->currentLevel = 5;
  canvas->ShowGradualProgress();
  // Sampling begins some frames before the filling starts at 60, and the fit's start range of 0 to
  // 10 absorbs the lead; the samples end at frame 130, before the button appears.
  Frames(55);
  std::vector<float> fill, button;
  for (int k = 0; k < 75; ++k) {
    Frames(1);
    fill.push_back(Fill());
  }
  // Continues at frame 131; a pop starting near 135 and lasting 30 frames fits inside these 45
  // samples.
  for (int k = 0; k < 45; ++k) {
    Frames(1);
    button.push_back(ButtonScale());
  }
  EXPECT_TRUE(uitest::FollowsEase(fill, {0.75f, 1.0f, 1.0f, cw::Ease::Linear, 0, 10}));
  EXPECT_TRUE(uitest::FollowsEase(button, {0.0f, 1.0f, 0.5f, cw::Ease::OutBounce, 0, 12}));
}

TEST_F(UIGradualUnlockCanvasTest, AnUnfinishedRewardBuildsTheLevelTwoSecondsAfterTheFillingBegan) {
  game->currentLevel = 3;
  canvas->ShowGradualProgress();
  // Frame 179, one short of the build at 60 + 120. The filling ended at 120, yet the canvas counts
  // as updating until the build.
  Frames(60 + 119);
  EXPECT_FALSE(Built());
  EXPECT_TRUE(canvas->UpdatingPercentage());
  Frames(2);
  EXPECT_TRUE(Built());
  EXPECT_FALSE(canvas->UpdatingPercentage());
  EXPECT_EQ(Text(), "50%");
  EXPECT_FALSE(canvas->seedTitleObject->ActiveSelf());
}

}  // namespace
