/*
 * Tests animation from blend weights up to the Animator component that writes poses to bones. Most
 * tests describe a controller in JSON, read it with AssetFromJson as content is read, drive an
 * AnimatorPlayback by hand and compare the resulting bone pose. The clips are mostly motionless
 * with a known x, so a blended x shows directly how much each clip contributed. The content tests
 * feed faulty descriptions and look at what ContentErrors collected, and the last test runs whole
 * World frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorPlayback.h"
#include "engine/anim/BlendWeights.h"
#include "engine/core/ContentErrors.h"
#include "engine/scene/Reflect.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/ContentScope.h"

namespace cw {
namespace {

using nlohmann::json;

// A clip holding bone "B" still at position (x, 0, 0) and yaw `yaw`.
json StillClip(float x, float yaw = 0.0f, float length = 1.0f) {
    // Keys are a time followed by three numbers, with rotation as angles in degrees. A single key
    // at time 0 holds for the whole clip, so a blend of such clips depends on the weights alone
    // and not on the moment of sampling.
    return json{{"length", length},
                {"bones", json::array({json{{"path", "B"},
                                            {"position", json::array({json::array({0, x, 0, 0})})},
                                            {"rotation", json::array({json::array({0, 0, yaw, 0})})}}})}};
}

// Problems are reported under the name "test.json". The result is not checked here, so callers
// must pass a description that can be read.
std::shared_ptr<AnimatorController> Controller(const json& j) {
    return AssetFromJson<AnimatorController>(j, "test.json");
}

// Walk holds x = 0 and Run holds x = 10, so during a fade from Walk to Run the bone's x is ten
// times Run's weight. Run also plays at its own speed 0.5 times speedMultiplier, which starts at
// 1; Walk has neither setting.
json TwoStates() {
    return json{{"parameters", json::array({json{{"name", "speedMultiplier"}, {"default", 1}}})},
                {"states", json::array({json{{"name", "Walk"}, {"clip", StillClip(0, 0)}},
                                        json{{"name", "Run"}, {"clip", StillClip(10, 90)}, {"speed", 0.5},
                                             {"speedParameter", "speedMultiplier"}}})}};
}

TEST(BlendWeightsTest, WeightsAtClipsBetweenThemAndSumToOne) {
    // One clip at the centre and one on each side. The weights come back in the order of these
    // positions, which the expected lists below rely on.
    const std::vector<Vec2> pos{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (size_t i = 0; i < pos.size(); ++i) {
        const auto w = BlendWeights::Cartesian2D(pos, pos[i]);
        EXPECT_NEAR(w[i], 1.0f, 1e-5f) << "at clip " << i;
    }
    // Points on a line between two clips share the weight by distance: (-0.25, 0) lies a quarter
    // of the way from the centre to the clip at (-1, 0), so the centre gets 0.75 and that clip
    // 0.25.
    struct Case {
        Vec2 point;
        std::vector<float> expected;
    } cases[] = {
        {{0.5f, 0.0f}, {0.5f, 0.5f, 0, 0, 0}},
        {{-0.25f, 0.0f}, {0.75f, 0, 0.25f, 0, 0}},
        {{0.0f, -0.5f}, {0.5f, 0, 0, 0, 0.5f}},
        {{3.0f, 0.0f}, {0, 1, 0, 0, 0}},  // beyond the last clip: that clip alone
    };
    for (const auto& c : cases) {
        const auto w = BlendWeights::Cartesian2D(pos, c.point);
        float sum = 0.0f;
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_NEAR(w[i], c.expected[i], 1e-5f) << c.point.x << "," << c.point.y << " clip " << i;
            sum += w[i];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
    // Any point: weights are non-negative and sum to 1.
    for (float x = -1.5f; x <= 1.5f; x += 0.37f) {
        // These step sizes never land on a clip or an axis, and the range reaches past the outer
        // clips, so the sum is also tested between the axes and outside the clips.
        for (float y = -1.5f; y <= 1.5f; y += 0.41f) {
            float sum = 0.0f;
            for (float v : BlendWeights::Cartesian2D(pos, Vec2(x, y))) {
                EXPECT_GE(v, 0.0f);
                sum += v;
            }
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
        }
    }
    // With a single clip there is nothing to blend: it gets the full weight however far away the
    // point is.
    EXPECT_EQ(BlendWeights::Cartesian2D({{2, 2}}, Vec2(0, 0)), std::vector<float>{1.0f});
}

TEST(BlendTreeTest, PoseBlendsByTheTwoParameters) {
    const json j{{"parameters", json::array({json{{"name", "X"}}, json{{"name", "Y"}}})},
                 {"states", json::array({json{{"name", "Blend Tree"},
                                              {"blendTree",
                                               {{"parameterX", "X"},
                                                {"parameterY", "Y"},
                                                {"clips", json::array({json{{"clip", StillClip(0)}, {"position", {0, 0}}},
                                                                       json{{"clip", StillClip(4)}, {"position", {1, 0}}},
                                                                       json{{"clip", StillClip(-8)}, {"position", {0, 1}}}})}}}}})}};
    auto c = Controller(j);
    AnimatorPlayback p(c);
    std::vector<BonePose> pose;
    // The expected x is the weighted sum of the clips' x: at (0, 0.25) the clip at (0, 1) weighs
    // 0.25 and the centre clip adds 0, giving 0.25 * -8 = -2.
    const struct {
        float x, y, expectX;
    } cases[] = {{0, 0, 0}, {1, 0, 4}, {0.5f, 0, 2}, {0, 1, -8}, {0, 0.25f, -2}};
    for (const auto& k : cases) {
        // One playback serves all the cases without being advanced: Evaluate must follow the
        // parameters as they are now, with nothing left over from the case before.
        p.SetFloat(c->FindParameter("X"), k.x);
        p.SetFloat(c->FindParameter("Y"), k.y);
        p.Evaluate(pose);
        ASSERT_EQ(pose.size(), 1u);
        EXPECT_NEAR(pose[0].position.x, k.expectX, 1e-4f) << k.x << "," << k.y;
    }
}

TEST(CrossFadeTest, WeightRisesLinearlyOverTheFixedTime) {
    auto c = Controller(TwoStates());
    AnimatorPlayback p(c);
    ASSERT_EQ(c->states[p.CurrentState()].name, "Walk");
    ASSERT_TRUE(p.CrossFade(c->FindState("Run"), 0.2f));
    // The target is the current state from the moment the fade starts; only TransitionWeight tells
    // how far the pose has followed.
    EXPECT_EQ(c->states[p.CurrentState()].name, "Run");
    std::vector<BonePose> pose;
    const float dt = 0.05f;
    for (int step = 0; step <= 4; ++step) {
        // The weight is read before Advance, so step 0 sees 0 and step 4 sees 1. At step 3, 0.15 s
        // of 0.2 s have passed: weight 0.75 and x = 7.5.
        const float expectW = std::min(1.0f, dt * step / 0.2f);
        EXPECT_NEAR(p.TransitionWeight(), expectW, 1e-5f) << "step " << step;
        p.Evaluate(pose);
        EXPECT_NEAR(pose[0].position.x, 10.0f * expectW, 1e-4f) << "step " << step;
        p.Advance(dt);
    }
    EXPECT_FALSE(p.InTransition());
    p.Evaluate(pose);
    EXPECT_NEAR(pose[0].position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(QuatToEuler(pose[0].rotation).y, 90.0f, 1e-3f);
}

TEST(CrossFadeTest, InterruptedFadeContinuesFromThePoseReached) {
    auto c = Controller(TwoStates());
    AnimatorPlayback p(c);
    p.CrossFade(c->FindState("Run"), 0.4f);
    p.Advance(0.2f);  // halfway: x = 5
    std::vector<BonePose> before, after;
    p.Evaluate(before);
    ASSERT_NEAR(before[0].position.x, 5.0f, 1e-4f);
    // The new fade must start from the blended pose at x = 5. Starting from Run's own clip would
    // make the bone jump to x = 10.
    p.CrossFade(c->FindState("Walk"), 0.1f);
    p.Evaluate(after);
    EXPECT_NEAR(after[0].position.x, 5.0f, 1e-4f) << "no jump when a fade is interrupted";
    // Half of the 0.1 s fade: halfway from the 5 reached to Walk's 0 is 2.5.
    p.Advance(0.05f);
    p.Evaluate(after);
    EXPECT_NEAR(after[0].position.x, 2.5f, 1e-4f);
    p.Advance(0.05f);
    p.Evaluate(after);
    EXPECT_NEAR(after[0].position.x, 0.0f, 1e-4f);
    // An index below zero or past the last state is refused with false.
    EXPECT_FALSE(p.CrossFade(-1, 0.1f));
    EXPECT_FALSE(p.CrossFade(99, 0.1f));
}

TEST(PlaybackTest, SpeedComesFromTheStateAndItsParameter) {
    auto c = Controller(TwoStates());
    AnimatorPlayback p(c);
    p.Play(c->FindState("Run"));
    p.SetFloat(c->FindParameter("speedMultiplier"), 17.5f);
    p.Advance(0.1f);
    // The state's clock runs at the state's speed times its parameter: 0.1 s * 0.5 * 17.5 = 0.875
    // s.
    EXPECT_NEAR(p.StateSeconds(), 0.1f * 0.5f * 17.5f, 1e-5f);
    // The second argument is the time to start from, so 0.25 + 0.1 = 0.35. Walk names no speed
    // parameter, so the 17.5 still set does not affect it.
    p.Play(c->FindState("Walk"), 0.25f);
    p.Advance(0.1f);
    EXPECT_NEAR(p.StateSeconds(), 0.35f, 1e-5f);
}

TEST(ClipTest, SamplesLinearSmoothAndClamps) {
    const json j{{"length", 2.0},
                 {"bones", json::array({json{{"path", "A"},
                                             {"position", json::array({json::array({0, 0, 0, 0}), json::array({2, 10, 0, 0})})}},
                                        json{{"path", "B"},
                                             {"interpolation", "smooth"},
                                             {"position", json::array({json::array({0, 0, 0, 0}), json::array({2, 10, 0, 0})})},
                                             {"rotation", json::array({json::array({0, 0, 0, 0}), json::array({2, 0, 90, 0})})}}})}};
    auto clip = AssetFromJson<AnimationClip>(j, "clip.json");
    ASSERT_EQ(clip->bones.size(), 2u);
    // Bone 0 is linear and bone 1 smooth over the same keys. At 0.5 s of 2 s the fraction is u =
    // 0.25, and 3u² - 2u³ = 0.15625 gives x = 1.5625 where the linear bone has 2.5. Halfway both
    // give 5. Times before the first or after the last key hold that key.
    const struct {
        size_t bone;
        float t, expectX;
    } cases[] = {{0, 0.5f, 2.5f}, {0, 1.0f, 5.0f}, {0, -1.0f, 0.0f}, {0, 3.0f, 10.0f},
                 {1, 0.5f, 10.0f * 0.15625f}, {1, 1.0f, 5.0f}};
    for (const auto& c : cases) {
        const BoneSample s = clip->Sample(c.bone, c.t);
        ASSERT_TRUE(s.hasPosition);
        EXPECT_NEAR(s.position.x, c.expectX, 1e-4f) << c.bone << " at " << c.t;
    }
    EXPECT_NEAR(QuatToEuler(clip->Sample(1, 1.0f).rotation).y, 45.0f, 1e-3f);
    // Bone A has no rotation keys, and the flag says so: its rotation must not be taken as
    // sampled.
    EXPECT_FALSE(clip->Sample(0, 1.0f).hasRotation);
    // A time that is not a number holds the first key.
    const BoneSample nan = clip->Sample(1, std::nanf(""));
    EXPECT_EQ(nan.position.x, 0.0f);
    EXPECT_EQ(nan.rotation, clip->Sample(1, 0.0f).rotation);
}

TEST(ContentTest, BadDescriptionsAreReportedNotFatal) {
    test::ContentScope content;
    struct Case {
        const char* name;
        json value;
    } cases[] = {
        {"not an object", json::array()},
        {"no states", json{{"parameters", json::array()}}},
        {"unknown speed parameter", json{{"states", json::array({json{{"name", "A"}, {"clip", StillClip(0)}, {"speedParameter", "nope"}}})}}},
        {"bad key", json{{"states", json::array({json{{"name", "A"}, {"clip", json{{"bones", json::array({json{{"path", "B"}, {"position", json::array({json::array({0, "x", 0, 0})})}}})}}}}})}}},
        {"missing clip file", json{{"states", json::array({json{{"name", "A"}, {"clip", "Anim/Missing"}}})}}},
        {"duplicate state", json{{"states", json::array({json{{"name", "A"}, {"clip", StillClip(0)}}, json{{"name", "A"}, {"clip", StillClip(1)}}})}}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a count above 0 can only come from the description read
        // next.
        ContentErrors::Clear();
        auto ctrl = AssetFromJson<AnimatorController>(c.value, "bad.json");
        EXPECT_GT(ContentErrors::Count(), 0u) << c.name;
        // Only the first eight characters are compared, the length of "bad.json", so whatever
        // follows the file name does not matter.
        for (const auto& e : ContentErrors::All()) EXPECT_EQ(e.file.substr(0, 8), "bad.json") << c.name;
        // The reader may give back no controller at all, so playback is tried only where there is
        // one.
        if (ctrl) {
            AnimatorPlayback p(ctrl);  // whatever was readable still plays without crashing
            std::vector<BonePose> pose;
            p.Advance(0.1f);
            p.Evaluate(pose);
        }
    }
}

// Misspelt and faulty fields deep inside an animator (its states, blend trees and the clips written out
// in it) are named with their whole path in the animator's file.
TEST(ContentTest, NestedFaultsAreNamedWithTheirPath) {
    test::ContentScope content;
    json j = TwoStates();
    j["states"][0]["speeed"] = 2;
    j["states"][1]["clip"]["bones"][0]["rotaton"] = json::array();
    // A key needs four numbers, a time and three values. This one has three, so it is an error,
    // while the misspelt names are only warnings.
    j["states"][1]["clip"]["bones"][0]["position"].push_back(json::array({1, 2, 3}));
    j["states"].push_back(json{{"name", "Blend"},
                               {"blendTree", {{"parameterX", "speedMultiplier"},
                                              {"clips", json::array({json{{"clip", StillClip(1)}, {"positon", {0, 0}}}})}}}});
    const auto ctrl = AssetFromJson<AnimatorController>(j, "Anim/Nested.json");
    ASSERT_TRUE(ctrl);
    // The misspelt "positon" leads to two reports: a warning for the unknown name and an error for
    // the position that is then missing.
    const struct {
        const char* field;
        const char* words;
        bool warning;
    } expected[] = {{"states[0].speeed", "did you mean \"speed\"", true},
                    {"states[1].clip.bones[0].rotaton", "did you mean \"rotation\"", true},
                    {"states[1].clip.bones[0].position[1]", "expected [time, value (3 numbers)]", false},
                    {"states[2].blendTree.clips[0].positon", "did you mean \"position\"", true},
                    {"states[2].blendTree.clips[0].position", "missing", false}};
    // Each expected report is searched for among all of them, so neither their order nor
    // additional reports matter.
    for (const auto& e : expected) {
        bool found = false;
        for (const auto& r : ContentErrors::All()) {
            found = found || (r.file == "Anim/Nested.json" && r.field == e.field &&
                              r.message.find(e.words) != std::string::npos && r.warning == e.warning);
        }
        EXPECT_TRUE(found) << e.field;
    }
    // What could be read still plays: the bad key is left out, the blend tree without usable clips is empty.
    ASSERT_EQ(ctrl->states.size(), 3u);
    // The one key left is the good one from StillClip.
    EXPECT_EQ(ctrl->states[1].motions.at(0).clip->bones.at(0).position.size(), 1u);
    EXPECT_TRUE(ctrl->states[2].blendTree);
    EXPECT_TRUE(ctrl->states[2].motions.empty());
}

TEST(AnimatorComponentTest, WritesBonesWhileEnabledOnly) {
    World world;
    SceneObject* root = SceneObject::Create("Character");
    SceneObject* bone = SceneObject::Create("B", root);
    bone->transform.SetLocalPosition(Vec3(0, 3, 0));
    auto* anim = root->AddComponent<Animator>();
    anim->controller = Controller(TwoStates());
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
    anim->CrossFadeInFixedTime("Run", 0.2f);
    EXPECT_EQ(anim->CurrentStateName(), "Run");
    // 30 frames of 1/60 s make 0.5 s, well past the 0.2 s fade, so the bone must stand at Run's x
    // = 10.
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_NEAR(bone->transform.LocalPosition().x, 10.0f, 1e-3f);
    EXPECT_FALSE(anim->IsInTransition());
    anim->SetFloat("speedMultiplier", 12.0f);
    EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 12.0f);
    // Disabled: the pose belongs to someone else (physics) and stays as they leave it.
    anim->SetEnabled(false);
    bone->transform.SetLocalPosition(Vec3(-7, 0, 0));
    // Ten frames last longer than this 0.1 s fade, so an animator that still wrote its pose would
    // have moved the bone to x = 0 by the end.
    anim->CrossFadeInFixedTime("Walk", 0.1f);
    for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_NEAR(bone->transform.LocalPosition().x, -7.0f, 1e-5f);
    // Unknown names give a message and change nothing.
    anim->SetEnabled(true);
    anim->CrossFadeInFixedTime("Fly", 0.1f);
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
    // Reading a parameter the controller does not have gives 0.
    EXPECT_FLOAT_EQ(anim->GetFloat("nope"), 0.0f);
}

}  // namespace
}  // namespace cw
