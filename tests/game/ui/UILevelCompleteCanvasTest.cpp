// The complete screen's count-up: the multiplier label, the rounded target, at most the last 150
// values one per step, and the next button in the middle of it.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/ScreenGroup.h"
#include "engine/ui/TextLabel.h"
#include "tests/game/ui/UiGameFixture.h"
#include "ui/NumberFormat.h"
#include "ui/UILevelCompleteCanvas.h"
#include "ui/UIManager.h"
#include "tests/game/ui/EaseSamples.h"

namespace {

class UILevelCompleteCanvasTest : public UiGameFixture {
 protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    NumberFormat::SetDeviceLocale(std::locale::classic());
    cw::SceneObject* o = cw::SceneObject::Create("Complete");
    canvas = o->AddComponent<UILevelCompleteCanvas>();
    score = cw::SceneObject::Create("Score", o)->AddComponent<cw::TextLabel>();
    multiplier = cw::SceneObject::Create("Multiplier", o)->AddComponent<cw::TextLabel>();
    canvas->scoreAmountLabel = score;
    canvas->multiplierAmountLabel = multiplier;
  }
  void TearDown() override {
    NumberFormat::ResetDeviceLocale();
    UiGameFixture::TearDown();
  }
  float MultiplierScale() const { return multiplier->Owner()->transform.LocalScale().x; }

  // Every value written to the score label, in order, until the count-up and its shrink are over.
  std::vector<int> CountValues(int frames) {
    std::vector<int> out;
    std::string last = score->Text();
    for (int k = 0; k < frames; ++k) {
      Frames(1);
      if (score->Text() != last) {
        last = score->Text();
        out.push_back(std::stoi(last));
      }
    }
    return out;
  }

  UILevelCompleteCanvas* canvas = nullptr;
  cw::TextLabel* score = nullptr;
  cw::TextLabel* multiplier = nullptr;
};

struct CountCase {
  int score;
  float multiplier;
  const char* label;
  int target;
  int first, last;  // first == 0: nothing is counted
};

TEST_F(UILevelCompleteCanvasTest, CountsUpAtMostTheLast150ValuesToTheRoundedTarget) {
  const CountCase cases[] = {
      {143, 2.5f, "x2.5", 358, 209, 358},  // 357.5 goes to the even 358
      {10, 1.5f, "x1.5", 15, 11, 15},
      {5, 1.5f, "x1.5", 8, 6, 8},          // 7.5 goes to 8
      {1, 2.5f, "x2.5", 2, 2, 2},          // 2.5 goes to 2
      {0, 3.0f, "x3.0", 0, 0, 0},
      {20, 1.0f, "x1.0", 20, 0, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.score);
    game->currentScore = c.score;
    score->SetText(std::to_string(c.score));
    canvas->IncrementScoreWithMultiplier(c.multiplier);
    EXPECT_EQ(multiplier->Text(), c.label);
    EXPECT_EQ(canvas->TargetScore(), c.target);
    EXPECT_FLOAT_EQ(MultiplierScale(), 0.0f);
    Frames(20);
    EXPECT_GT(MultiplierScale(), 0.5f);  // growing in
    const std::vector<int> values = CountValues(60 * 4);
    if (c.first == 0) {
      EXPECT_TRUE(values.empty());
    } else {
      ASSERT_FALSE(values.empty());
      EXPECT_EQ(values.front(), c.first);
      EXPECT_EQ(values.back(), c.last);
      EXPECT_EQ(static_cast<int>(values.size()), c.last - c.first + 1);  // one value per step, none skipped
    }
    EXPECT_FLOAT_EQ(MultiplierScale(), 0.0f);  // shrunk away again
    EXPECT_EQ(game->currentScore, c.score);    // the kept score is never multiplied
  }
}

TEST_F(UILevelCompleteCanvasTest, EachCountedValueTakesAtLeastOneFrame) {
  game->currentScore = 143;
  canvas->IncrementScoreWithMultiplier(2.5f);
  Frames(30);  // past the 0.5 s wait
  int changes = 0;
  std::string last = score->Text();
  for (int k = 0; k < 100; ++k) {
    Frames(1);
    if (score->Text() != last) ++changes;
    last = score->Text();
  }
  EXPECT_EQ(changes, 100);
}

TEST_F(UILevelCompleteCanvasTest, NextDuringTheCountUpStopsItHidesTheMultiplierAndBuildsTheNextLevel) {
  cw::SceneObject* screens = cw::SceneObject::Create("Screens");
  UIManager* manager = screens->AddComponent<UIManager>();
  for (int i = 0; i < 4; ++i) {
    auto* g = cw::SceneObject::Create("Screen", screens)->AddComponent<cw::ScreenGroup>();
    g->alpha = i == 3 ? 1.0f : 0.0f;
    g->Owner()->SetActive(i == 3);
    manager->canvasGroups.emplace_back(g);
  }
  game->currentScore = 143;
  canvas->IncrementScoreWithMultiplier(2.5f);
  Frames(60);
  const std::string shown = score->Text();
  ASSERT_NE(shown, "143");
  canvas->NextButton();
  EXPECT_FLOAT_EQ(MultiplierScale(), 0.0f);
  Frames(200);
  EXPECT_EQ(score->Text(), shown);
  EXPECT_FLOAT_EQ(MultiplierScale(), 0.0f);
  // The rebuild began with the main-menu request.
  EXPECT_FLOAT_EQ(manager->canvasGroups[1]->alpha, 1.0f);
  EXPECT_TRUE(manager->canvasGroups[1]->Owner()->ActiveSelf());
  EXPECT_FALSE(manager->canvasGroups[3]->Owner()->ActiveSelf());
}

// score x multiplier at the limits: held at the range's edges, a multiplier that is no number leaves
// the score as it is, and the float product is what counts (past 2^24 a float has no odd integers).
TEST_F(UILevelCompleteCanvasTest, TheProductIsHeldWithinTheScoresRange) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    int32_t score;
    float multiplier;
    int32_t target;
  } cases[] = {
      {kTop, 1.0f, kTop},          // 2147483647 is 2^31 as a float: held at the top
      {kTop, 10.0f, kTop},         {kTop, 0.5f, 1073741824},
      {kBottom, 1.0f, kBottom},    {kBottom, 10.0f, kBottom},
      {kTop, -1.0f, kBottom},      {-5, 10.0f, -50},
      {100, inf, kTop},            {100, -inf, kBottom},
      {100, std::nanf(""), 100},   {0, inf, 0},  // 0 x infinity is no number: the score stays
      {16777217, 1.0f, 16777216},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.score) + " x " + std::to_string(c.multiplier));
    game->currentScore = c.score;
    canvas->IncrementScoreWithMultiplier(c.multiplier);
    EXPECT_EQ(canvas->TargetScore(), c.target);
  }
}

// The count-up to the top of the range ends there, each value one more than the last.
TEST_F(UILevelCompleteCanvasTest, ACountUpToTheLargestScoreEndsThere) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  game->currentScore = kTop / 2;
  canvas->IncrementScoreWithMultiplier(3.0f);
  ASSERT_EQ(canvas->TargetScore(), kTop);
  const std::vector<int> values = CountValues(60 * 4);
  ASSERT_EQ(values.size(), 150u);
  EXPECT_EQ(values.front(), kTop - 149);
  EXPECT_EQ(values.back(), kTop);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], values[i - 1] + 1);
}

TEST_F(UILevelCompleteCanvasTest, AHugeProductIsHeldAtTheLargestScore) {
  game->currentScore = 2000000000;
  canvas->IncrementScoreWithMultiplier(10.0f);
  EXPECT_EQ(canvas->TargetScore(), std::numeric_limits<int32_t>::max());
}

// The multiplier bounces in, and once the count is over bounces away.
TEST_F(UILevelCompleteCanvasTest, TheMultiplierBouncesInAndBouncesAway) {
  game->currentScore = 3;
  score->SetText("3");
  canvas->IncrementScoreWithMultiplier(2.0f);
  std::vector<float> in, away;
  for (int k = 0; k < 24; ++k) {
    Frames(1);
    in.push_back(MultiplierScale());
  }
  for (int k = 0; k < 40; ++k) {
    Frames(1);
    away.push_back(MultiplierScale());
  }
  EXPECT_TRUE(uitest::FollowsEase(in, {0.0f, 1.0f, 0.3f, cw::Ease::OutBounce, -1, 1}));
  EXPECT_TRUE(uitest::FollowsEase(away, {1.0f, 0.0f, 0.3f, cw::Ease::InBounce, 0, 20}));
}

}  // namespace
