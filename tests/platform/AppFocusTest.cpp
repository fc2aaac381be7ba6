/*
 * Checks that losing focus cancels the touches in Input and leaves one reason to collect, which
 * regaining focus does not add to.
 */
#include <gtest/gtest.h>

#include "engine/platform/AppFocus.h"
#include "engine/platform/Input.h"

namespace cw {
namespace {

TEST(AppFocus, LosingCancelsEveryFingerAndLeavesOnePauseRequest) {
    Input::Reset();
    AppFocus::Reset();
    Input::InjectTouch(0, TouchPhase::Began, 10, 10);
    Input::InjectTouch(1, TouchPhase::Began, 20, 20);
    // Both fingers must be down before the loss for there to be something to cancel.
    Input::Update();
    ASSERT_EQ(Input::TouchCount(), 2);

    AppFocus::Lose("focus_lost");
    AppFocus::Lose("minimised");  // one loss: the first reason stands
    EXPECT_FALSE(AppFocus::Focused());
    Input::Update();
    ASSERT_EQ(Input::TouchCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Input::GetTouch(i).phase, TouchPhase::Canceled) << i;
    // A cancelled touch shows for one frame and is then gone.
    Input::Update();
    EXPECT_EQ(Input::TouchCount(), 0);

    EXPECT_EQ(AppFocus::TakeLoss(), "focus_lost");
    // Taking the reason clears it, so a second call gets nothing.
    EXPECT_EQ(AppFocus::TakeLoss(), "");
    // Coming back does not ask for anything: the player resumes.
    AppFocus::Gain("focus_gained");
    EXPECT_TRUE(AppFocus::Focused());
    EXPECT_EQ(AppFocus::TakeLoss(), "");
    Input::Reset();
}

}  // namespace
}  // namespace cw
