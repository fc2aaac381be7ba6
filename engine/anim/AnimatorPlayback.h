#pragma once
// The running side of an animator, without scene objects: parameter values, the playing state, the
// cross-fade in progress and the pose they produce for the controller's bones. The Animator component
// feeds it the frame time and writes the pose to the bones.
#include <memory>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace cw {

struct BonePose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class AnimatorPlayback {
public:
    explicit AnimatorPlayback(std::shared_ptr<const AnimatorController> controller);

    const AnimatorController& Controller() const { return *controller; }

    void SetFloat(int parameter, float value);
    float GetFloat(int parameter) const;

    // Switches at once to the state, at startSeconds into it.
    bool Play(int state, float startSeconds = 0.0f);
    // Blends from the current pose into the state over `seconds`, the state starting startSeconds in.
    // Interrupting a cross-fade fades on from the pose reached so far.
    bool CrossFade(int state, float seconds, float startSeconds = 0.0f);

    void Advance(float dt);
    // The pose of every controller bone (one entry per controller bone path) before any clip acts;
    // channels that no playing clip sets keep it. Defaults to zero positions and no rotation.
    void SetRestPose(std::vector<BonePose> rest);
    void Evaluate(std::vector<BonePose>& out) const;

    // The state that is playing or being faded to.
    int CurrentState() const { return target.state; }
    bool InTransition() const { return fading; }
    // Weight of the state being faded to (1 when no fade runs).
    float TransitionWeight() const;
    // Seconds played in the current state (scaled by its speed).
    float StateSeconds() const { return target.seconds; }
    // Weights of the state's clips for the current parameter values.
    std::vector<float> MotionWeights(int state) const;

private:
    struct Cursor {
        int state = -1;
        float seconds = 0.0f;  // time in the state's own timeline
    };
    float StateSpeed(int state) const;
    float StateLength(int state) const;
    void Step(Cursor& c, float dt) const;
    void SampleState(const Cursor& c, std::vector<BonePose>& out) const;
    void MotionWeightsInto(int state, std::vector<float>& weights) const;

    std::shared_ptr<const AnimatorController> controller;
    std::vector<float> values;
    Cursor target;
    Cursor source;                   // the state faded from, while it is still playing live
    bool fading = false;
    bool sourceIsSnapshot = false;   // fading from a frozen pose (an interrupted fade)
    std::vector<BonePose> snapshot;
    std::vector<BonePose> restPose;
    float fadeElapsed = 0.0f, fadeDuration = 0.0f;
    // Working lists of the sampling, kept so that playing every frame allocates nothing.
    struct Scratch {
        std::vector<Vec2> positions;
        std::vector<float> weights, posW, rotW;
        std::vector<Vec3> pos;
        std::vector<Quat> rot;
        std::vector<BonePose> from;
    };
    mutable Scratch scratch;
};

}  // namespace cw
