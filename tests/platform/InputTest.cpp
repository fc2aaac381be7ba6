/*
 * Feeds touch events into Input and checks what each frame then shows. Events are queued by
 * InjectTouch or the Queue calls and take effect at the next Update, after which TouchCount and
 * GetTouch describe that frame. Most phase rules are written as scripts, with events and expected
 * touches frame by frame; separate tests cover bad indexes, mixed sources and cancelling
 * everything. Input is static and shared, so the tests reset it before and after.
 */
#include "engine/platform/Input.h"

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cw {
namespace {

// One injected event. The finger number is the sender's own and differs from the id Input reports:
// finger 7 in the drag script shows up as 0.
struct Step {
    int finger;
    TouchPhase kind;
    float x, y;
};
// What one frame shows: per touch "id:Phase" with the position, in order.
struct FrameExpect {
    std::vector<std::string> touches;
};

// The switch has no default, so compilers can warn when a phase is added without a name here.
std::string PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// Turns the current frame into strings such as "0:Moved@110,195 d10,-5": id, phase, position and
// movement since the last frame. Comparing strings makes a failure readable.
std::vector<std::string> FrameTouches() {
    std::vector<std::string> out;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        // The casts cut off fractions, so a script should use whole coordinates or a small error
        // would go unnoticed.
        out.push_back(std::to_string(t.fingerId) + ":" + PhaseName(t.phase) + "@" + std::to_string(static_cast<int>(t.position.x)) +
                      "," + std::to_string(static_cast<int>(t.position.y)) + " d" +
                      std::to_string(static_cast<int>(t.deltaPosition.x)) + "," +
                      std::to_string(static_cast<int>(t.deltaPosition.y)));
    }
    return out;
}

struct Script {
    const char* name;
    std::vector<std::vector<Step>> frames;  // events injected before each frame's update
    // For each frame, the strings FrameTouches must give after the update, in touch order.
    std::vector<std::vector<std::string>> expected;
    // Found by GoogleTest so that a failure prints the script's name and not the raw bytes of the
    // struct.
    friend void PrintTo(const Script& c, std::ostream* os) { *os << c.name; }
};

class TouchScripts : public ::testing::TestWithParam<Script> {};

TEST_P(TouchScripts, PhasesFollowTheScript) {
    const Script& s = GetParam();
    Input::Reset();
    // The loop indexes both lists with the same number, so a script with unequal lengths must stop
    // here.
    ASSERT_EQ(s.frames.size(), s.expected.size());
    for (size_t f = 0; f < s.frames.size(); ++f) {
        for (const Step& e : s.frames[f]) Input::InjectTouch(e.finger, e.kind, e.x, e.y);
        // Runs even for a frame without events, since that is what turns Began or Moved into
        // Stationary and removes ended touches.
        Input::Update();
        EXPECT_EQ(FrameTouches(), s.expected[f]) << s.name << ", frame " << f;
    }
    Input::Reset();
}

using P = TouchPhase;
// Moves within a frame are merged: from 110,195 through 130,195 to 140,190 gives one Moved with
// d30,-5. An Ended that arrives in the same frame as its Began waits for the next frame. A new
// finger takes the lowest free id but goes to the end of the list, so finger 30 gets id 0 and is
// listed after id 1.
INSTANTIATE_TEST_SUITE_P(
    Input, TouchScripts,
    ::testing::Values(
        Script{"drag",
               {{{7, P::Began, 100, 200}}, {{7, P::Moved, 110, 195}}, {}, {{7, P::Moved, 130, 195}, {7, P::Moved, 140, 190}},
                {{7, P::Ended, 140, 190}}, {}},
               {{"0:Began@100,200 d0,0"},
                {"0:Moved@110,195 d10,-5"},
                {"0:Stationary@110,195 d0,0"},
                {"0:Moved@140,190 d30,-5"},
                {"0:Ended@140,190 d0,0"},
                {}}},
        Script{"tap within one frame is not lost",
               {{{1, P::Began, 50, 60}, {1, P::Ended, 50, 60}}, {}, {}},
               {{"0:Began@50,60 d0,0"}, {"0:Ended@50,60 d0,0"}, {}}},
        Script{"two fingers get ids 0 and 1, freed ids are reused",
               {{{10, P::Began, 1, 1}}, {{20, P::Began, 5, 5}}, {{10, P::Ended, 1, 1}}, {{30, P::Began, 9, 9}}},
               {{"0:Began@1,1 d0,0"},
                {"0:Stationary@1,1 d0,0", "1:Began@5,5 d0,0"},
                {"0:Ended@1,1 d0,0", "1:Stationary@5,5 d0,0"},
                {"1:Stationary@5,5 d0,0", "0:Began@9,9 d0,0"}}},
        Script{"cancel", {{{3, P::Began, 4, 4}}, {{3, P::Canceled, 6, 4}}, {}},
               {{"0:Began@4,4 d0,0"}, {"0:Canceled@6,4 d2,0"}, {}}},
        Script{"moves of a finger that is not down are ignored; Stationary queues nothing",
               {{{4, P::Moved, 10, 10}, {4, P::Stationary, 10, 10}}, {{4, P::Ended, 10, 10}}}, {{}, {}}},
        Script{"a move to the same spot stays stationary",
               {{{2, P::Began, 8, 8}}, {{2, P::Moved, 8, 8}}}, {{"0:Began@8,8 d0,0"}, {"0:Stationary@8,8 d0,0"}}}),
    test::CaseName());

TEST(Input, GetTouchOutOfRangeGivesADefaultTouch) {
    Input::Reset();
    Input::InjectTouch(0, TouchPhase::Began, 3, 4);
    Input::Update();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    // The real touch is at 3,4, so a zero position shows that the index was not clamped to it.
    EXPECT_EQ(Input::GetTouch(-1).position, Vec2(0.0f, 0.0f));
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(3.0f, 4.0f));
    Input::Reset();
}

// The mouse and injected finger 0 must not be taken for the same source. Ids follow the order of
// going down, so the mouse gets 0 and the finger 1, and lifting the mouse leaves the finger alone.
TEST(Input, MouseAndScriptedFingersAreSeparate) {
    Input::Reset();
    Input::QueueDown(Input::kMouseSource, Vec2(10, 10));
    Input::InjectTouch(0, TouchPhase::Began, 20, 20);
    Input::Update();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    Input::QueueUp(Input::kMouseSource, Vec2(10, 10));
    Input::Update();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    Input::Reset();
}

TEST(Input, CancelAllCancelsEveryFingerDownOrAboutToGoDown) {
    Input::Reset();
    Input::QueueDown(1, Vec2(10, 10));
    Input::Update();
    // Still queued when the cancel comes, yet applied first: the cancel is reported at 20, not at
    // 10.
    Input::QueueMove(1, Vec2(20, 15));
    Input::QueueDown(2, Vec2(300, 400));  // still queued when the cancel comes
    Input::QueueDown(3, Vec2(50, 50));
    Input::QueueUp(3, Vec2(50, 50));      // already lifted: nothing to cancel
    Input::CancelAll();
    std::vector<std::string> phases;
    // The third frame must add nothing, as all three fingers are gone after the second.
    for (int frame = 0; frame < 3; ++frame) {
        Input::Update();
        for (int i = 0; i < Input::TouchCount(); ++i) {
            const Touch t = Input::GetTouch(i);
            // The frame number goes in front so the flat list also checks when each phase appears;
            // x alone is enough to tell the fingers apart.
            phases.push_back(std::to_string(frame) + ":" + PhaseName(t.phase) + "@" + std::to_string(static_cast<int>(t.position.x)));
        }
    }
    // Finger 1 is cancelled where it last was; 2 and 3 still show their Began first (a tap is never lost).
    const std::vector<std::string> expected = {"0:Canceled@20", "0:Began@300", "0:Began@50",
                                               "1:Canceled@300", "1:Ended@50"};
    EXPECT_EQ(phases, expected);
    Input::Reset();
}

}  // namespace
}  // namespace cw
