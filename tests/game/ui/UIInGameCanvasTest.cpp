// The in-game screen: reset, bars with clamped fills, and the message sequence (growth, pulse,
// countdown, shrink) frame by frame.
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "tests/game/ui/UiGameFixture.h"
#include "ui/NumberFormat.h"
#include "ui/UIInGameCanvas.h"
#include "tests/game/ui/EaseSamples.h"

namespace {

constexpr cw::Color32 kRed{255, 0, 0, 255};

class UIInGameCanvasTest : public UiGameFixture {
 protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    NumberFormat::SetDeviceLocale(std::locale::classic());
    cw::SceneObject* o = cw::SceneObject::Create("InGame");
    canvas = o->AddComponent<UIInGameCanvas>();
    canvas->scoreLabel = cw::SceneObject::Create("Score", o)->AddComponent<cw::TextLabel>();
    label = cw::SceneObject::Create("Message", o)->AddComponent<cw::TextLabel>();
    canvas->messagesLabel = label;
    canvas->layer = cw::SceneObject::Create("Layer", o);
    canvas->continueButtonObject = cw::SceneObject::Create("Continue", o);
    canvas->progressBarObject = cw::SceneObject::Create("Progress", o);
    canvas->progressBarFill = cw::SceneObject::Create("Fill", canvas->progressBarObject.Get())->AddComponent<cw::Image>();
    canvas->progressbarLevelText =
        cw::SceneObject::Create("Level", canvas->progressBarObject.Get())->AddComponent<cw::TextLabel>();
    canvas->sideBarObject = cw::SceneObject::Create("Side", o);
    canvas->sideBarFill = cw::SceneObject::Create("Fill", canvas->sideBarObject.Get())->AddComponent<cw::Image>();
  }
  void TearDown() override {
    NumberFormat::ResetDeviceLocale();
    UiGameFixture::TearDown();
  }
  float Scale() const { return label->Owner()->transform.LocalScale().x; }

  // The label's texts in the order they appeared, with the frame each first appeared in.
  struct Shown {
    std::string text;
    int64_t frame;
  };
  std::vector<Shown> RunAndRecord(int frames) {
    std::vector<Shown> out{{label->Text(), cw::Time::frameCount()}};
    for (int k = 0; k < frames; ++k) {
      Frames(1);
      if (label->Text() != out.back().text) out.push_back({label->Text(), cw::Time::frameCount()});
    }
    return out;
  }
  // First frame from now on in which the label is disabled.
  int64_t FrameHidden(int limit) {
    for (int k = 0; k < limit && label->IsEnabled(); ++k) Frames(1);
    return label->IsEnabled() ? -1 : cw::Time::frameCount();
  }

  UIInGameCanvas* canvas = nullptr;
  cw::TextLabel* label = nullptr;
};

TEST_F(UIInGameCanvasTest, ResetCanvasWritesZeroAndHidesEverythingButTheSideBar) {
  canvas->scoreLabel->SetEnabled(false);
  canvas->UpdateScore(42);
  canvas->sideBarObject->SetActive(true);
  canvas->ResetCanvas();
  EXPECT_EQ(canvas->scoreLabel->Text(), "0");
  EXPECT_TRUE(canvas->scoreLabel->IsEnabled());
  EXPECT_FALSE(canvas->layer->ActiveSelf());
  EXPECT_FALSE(canvas->continueButtonObject->ActiveSelf());
  EXPECT_FALSE(label->IsEnabled());
  EXPECT_FALSE(canvas->progressBarObject->ActiveSelf());
  EXPECT_TRUE(canvas->sideBarObject->ActiveSelf());
}

// The score sits on a panel; hiding it (the end sequence, a hidden in-game display) takes both, and the
// reset before the next level brings both back, even when the label's object itself was switched off.
TEST_F(UIInGameCanvasTest, TheScoreHidesWithItsPanelAndTheResetShowsBothAgain) {
  cw::SceneObject* panel = cw::SceneObject::Create("ScorePanel", canvas->Owner());
  canvas->scoreLabel->Owner()->transform.SetParent(panel, false);
  canvas->scorePanel = panel;

  canvas->ShowScore(false);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(canvas->scoreLabel->IsEnabled());

  canvas->scoreLabel->Owner()->SetActive(false);
  canvas->ResetCanvas();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_TRUE(canvas->scoreLabel->Owner()->ActiveInHierarchy());
  EXPECT_TRUE(canvas->scoreLabel->IsEnabled());

  canvas->scorePanel = nullptr;  // without a panel only the label is hidden
  canvas->ShowScore(false);
  EXPECT_FALSE(canvas->scoreLabel->IsEnabled());
  EXPECT_TRUE(panel->ActiveSelf());
}

TEST_F(UIInGameCanvasTest, ProgressBarStartsEmptyWithTheLevelNumber) {
  canvas->progressBarObject->SetActive(false);
  canvas->progressBarFill->SetFillAmount(0.7f);
  canvas->ActivateProgressBar(17);
  EXPECT_TRUE(canvas->progressBarObject->ActiveSelf());
  EXPECT_FLOAT_EQ(canvas->progressBarFill->FillAmount(), 0.0f);
  EXPECT_EQ(canvas->progressbarLevelText->Text(), "17");
  canvas->UpdateProgressBar(0.25f);
  EXPECT_FLOAT_EQ(canvas->progressBarFill->FillAmount(), 0.25f);
}

TEST_F(UIInGameCanvasTest, SideBarFillsAreKeptWithinZeroAndOne) {
  canvas->ActivateSideBar();
  EXPECT_TRUE(canvas->sideBarObject->ActiveSelf());
  EXPECT_FLOAT_EQ(canvas->sideBarFill->FillAmount(), 0.0f);
  for (int k = 0; k < 31; ++k) canvas->IncrementSideBar(0.032f);
  EXPECT_LT(canvas->sideBarFill->FillAmount(), 1.0f);
  canvas->IncrementSideBar(0.032f);
  canvas->IncrementSideBar(0.032f);
  EXPECT_FLOAT_EQ(canvas->sideBarFill->FillAmount(), 1.0f);
  canvas->ActivateSideBar();
  EXPECT_FLOAT_EQ(canvas->sideBarFill->FillAmount(), 0.0f);
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
  for (auto [in, out] : cases) {
    canvas->UpdateSideBar(in);
    EXPECT_FLOAT_EQ(canvas->sideBarFill->FillAmount(), out) << in;
    canvas->UpdateProgressBar(in);
    EXPECT_FLOAT_EQ(canvas->progressBarFill->FillAmount(), out) << in;
  }
}

struct CountdownCase {
  float time;
  std::vector<std::string> lines;  // second lines, one second apart
};

TEST_F(UIInGameCanvasTest, CountdownShowsTheRemainingSecondsThenShrinks) {
  const CountdownCase cases[] = {{3.0f, {"3s", "2s", "1s"}}, {2.5f, {"2.5s", "1.5s", "0.5s"}}};
  for (const CountdownCase& c : cases) {
    SCOPED_TRACE(c.time);
    const int64_t start = cw::Time::frameCount();
    canvas->DisplayMessage(label, "GO", kRed, c.time, false, true);
    EXPECT_TRUE(label->IsEnabled());
    EXPECT_EQ(label->color, cw::ToColor(kRed));
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    const auto shown = RunAndRecord(60 * 3 + 20);
    ASSERT_EQ(shown.size(), c.lines.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].text, "GO\n" + c.lines[i]);
      EXPECT_EQ(shown[i].frame, start + 60 * static_cast<int64_t>(i));
    }
    // Grown to full size, then shrinking from 3 s on and hidden 0.25 s later.
    EXPECT_FALSE(label->IsEnabled());
    Frames(30);
  }
}

TEST_F(UIInGameCanvasTest, CountdownShrinkStartsAtThreeSecondsAndHidesAQuarterLater) {
  const int64_t start = cw::Time::frameCount();
  canvas->DisplayMessage(label, "GO", kRed, 3.0f, false, true);
  Frames(60 * 3 - 1);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);  // the growth has long ended
  EXPECT_EQ(FrameHidden(60), start + 180 + 15);
}

TEST_F(UIInGameCanvasTest, ACountdownOfZeroShrinksInTheFrameItWasShown) {
  const int64_t start = cw::Time::frameCount();
  canvas->DisplayMessage(label, "GO", kRed, 0.0f, false, true);
  EXPECT_EQ(label->Text(), "GO");
  Frames(1);
  EXPECT_FLOAT_EQ(Scale(), 0.0f);  // the growth was stopped before it began
  EXPECT_EQ(FrameHidden(30), start + 15);
}

TEST_F(UIInGameCanvasTest, AFlashingMessagePulsesAfterItsGrowthButNotWhenShorterThanIt) {
  canvas->DisplayMessage(label, "HI", kRed, 2.0f, true, false);
  Frames(31);  // growth over
  EXPECT_NEAR(Scale(), 1.0f, 0.02f);
  Frames(15);  // a quarter second into the pulse
  EXPECT_NEAR(Scale(), 0.85f, 0.02f);
  Frames(15);
  EXPECT_NEAR(Scale(), 1.0f, 0.02f);

  canvas->DisplayMessage(label, "HI", kRed, 0.3f, true, false);
  float largest = 0.0f;
  for (int k = 0; k < 60; ++k) {
    Frames(1);
    largest = std::max(largest, Scale());
  }
  EXPECT_LT(largest, 1.0f);  // the growth was stopped by the shrink before it completed
  EXPECT_FALSE(label->IsEnabled());
  EXPECT_EQ(cw::Tween::CountFor(label->Owner()), 0);  // no pulse was ever started
}

TEST_F(UIInGameCanvasTest, ANewMessageReplacesTheOldOneFromScaleZero) {
  canvas->DisplayMessage(label, "ONE", kRed, 3.0f, false, true);
  Frames(40);
  canvas->DisplayMessage(label, "TWO", kRed, 1.0f, false, false);
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  EXPECT_EQ(label->Text(), "TWO");
  const auto shown = RunAndRecord(120);
  EXPECT_EQ(shown.size(), 1u);  // the old countdown never writes again
  EXPECT_FALSE(label->IsEnabled());
}

TEST_F(UIInGameCanvasTest, HideMessageHidesAtOnceInTheMiddleOfACountdown) {
  canvas->DisplayMessage(label, "GO", kRed, 3.0f, true, true);
  Frames(70);
  canvas->HideMessage(label);
  EXPECT_FALSE(label->IsEnabled());
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  const std::string text = label->Text();
  Frames(200);
  EXPECT_EQ(label->Text(), text);
  EXPECT_FLOAT_EQ(Scale(), 0.0f);
  EXPECT_FALSE(label->IsEnabled());
}

// A message grows in with a bounce, or eases out when it is to flash; it shrinks away slowly at first,
// then all at once.
TEST_F(UIInGameCanvasTest, AMessageGrowsWithABounceOrEasesOutToFlashAndShrinksAcceleratingAway) {
  const struct {
    bool flash;
    cw::Ease grow;
  } cases[] = {{false, cw::Ease::OutBounce}, {true, cw::Ease::OutQuad}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flash ? "flashing" : "plain");
    canvas->DisplayMessage(label, "GO", kRed, 1.0f, c.flash, false);
    std::vector<float> grow;
    for (int k = 0; k < 30; ++k) {
      Frames(1);
      grow.push_back(Scale());
    }
    EXPECT_TRUE(uitest::FollowsEase(grow, {0.0f, 1.0f, 0.5f, c.grow, -1, 1}));
    canvas->HideMessage(label);
    Frames(1);
  }
  canvas->DisplayMessage(label, "GO", kRed, 1.0f, false, false);
  Frames(50);
  std::vector<float> shrink;
  for (int k = 0; k < 25; ++k) {
    Frames(1);
    shrink.push_back(Scale());
  }
  EXPECT_TRUE(uitest::FollowsEase(shrink, {1.0f, 0.0f, 0.25f, cw::Ease::InExpo, 5, 15}));
}

}  // namespace
