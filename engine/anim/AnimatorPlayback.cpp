/*
 * Turns the playing state, the parameter values and a possible cross-fade into one pose per
 * controller bone. Play and CrossFade set the cursors, Advance moves them in time, and Evaluate
 * samples them without moving time, so it can run repeatedly between steps. A finished fade leaves
 * the target alone. The const sampling methods write to the shared scratch lists, so one object
 * must not be used from two threads at once.
 */
#include "engine/anim/AnimatorPlayback.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/BlendWeights.h"

namespace cw {

namespace {

// A quaternion and its negation are the same rotation, so b is flipped to a's side to make the
// blend follow the shorter arc.
BonePose Mix(const BonePose& a, const BonePose& b, float t) {
    BonePose p;
    p.position = glm::mix(a.position, b.position, t);
    Quat qb = b.rotation;
    if (glm::dot(a.rotation, qb) < 0.0f) qb = -qb;
    p.rotation = glm::normalize(glm::slerp(a.rotation, qb, t));
    return p;
}

}  // namespace

AnimatorPlayback::AnimatorPlayback(std::shared_ptr<const AnimatorController> c) : controller(std::move(c)) {
    // Values keep the order of the controller's parameters, so an index found there works here
    // too.
    for (const auto& p : controller->parameters) values.push_back(p.defaultValue);
    // Without states the cursor stays at -1, which sampling answers with the rest pose.
    if (!controller->states.empty()) target.state = controller->defaultState;
    restPose.resize(controller->bonePaths.size());
}

// A short list is padded with default poses and a long one cut, because SampleState takes its bone
// count from restPose.
void AnimatorPlayback::SetRestPose(std::vector<BonePose> rest) {
    rest.resize(controller->bonePaths.size());
    restPose = std::move(rest);
}

void AnimatorPlayback::SetFloat(int parameter, float value) {
    if (parameter >= 0 && parameter < static_cast<int>(values.size())) values[parameter] = value;
}

// An unknown index, including the -1 of an unset parameter, reads as 0, so a blend tree missing an
// axis blends at 0 on it.
float AnimatorPlayback::GetFloat(int parameter) const {
    return parameter >= 0 && parameter < static_cast<int>(values.size()) ? values[parameter] : 0.0f;
}

bool AnimatorPlayback::Play(int state, float startSeconds) {
    if (state < 0 || state >= static_cast<int>(controller->states.size())) return false;
    target = Cursor{state, startSeconds};
    fading = false;
    sourceIsSnapshot = false;
    return true;
}

bool AnimatorPlayback::CrossFade(int state, float seconds, float startSeconds) {
    if (state < 0 || state >= static_cast<int>(controller->states.size())) return false;
    // An immediate switch here keeps zero out of TransitionWeight's division; with no current
    // state there is nothing to fade from.
    if (seconds <= 0.0f || target.state < 0) return Play(state, startSeconds);
    if (fading) {
        // Freeze what is showing now and fade from that, so the pose never jumps.
        std::vector<BonePose> now;
        // Must run before target and the fade fields change, since it reads them. The local list
        // matters as well: an interrupted fade may itself be reading snapshot.
        Evaluate(now);
        snapshot = std::move(now);
        sourceIsSnapshot = true;
    } else {
        // The copied cursor keeps its time, and Advance goes on stepping it during the fade.
        source = target;
        sourceIsSnapshot = false;
    }
    target = Cursor{state, startSeconds};
    fading = true;
    fadeElapsed = 0.0f;
    fadeDuration = seconds;
    return true;
}

float AnimatorPlayback::TransitionWeight() const {
    if (!fading) return 1.0f;
    return std::clamp(fadeElapsed / fadeDuration, 0.0f, 1.0f);
}

std::vector<float> AnimatorPlayback::MotionWeights(int state) const {
    std::vector<float> w;
    MotionWeightsInto(state, w);
    return w;
}

void AnimatorPlayback::MotionWeightsInto(int state, std::vector<float>& w) const {
    w.clear();
    if (state < 0 || state >= static_cast<int>(controller->states.size())) return;
    const auto& s = controller->states[state];
    if (!s.blendTree) {
        w.assign(s.motions.size(), 1.0f);
        return;
    }
    auto& positions = scratch.positions;
    positions.clear();
    for (const auto& m : s.motions) positions.push_back(m.position);
    BlendWeights::Cartesian2D(positions, Vec2(GetFloat(s.parameterX), GetFloat(s.parameterY)), w);
}

// The index must be valid here, as in StateLength. A negative product plays the state backwards.
float AnimatorPlayback::StateSpeed(int state) const {
    const auto& s = controller->states[state];
    return s.speed * (s.speedParameter >= 0 ? GetFloat(s.speedParameter) : 1.0f);
}

// A blend tree's clips share one normalised time; its length is the weighted mean of their lengths.
float AnimatorPlayback::StateLength(int state) const {
    const auto& s = controller->states[state];
    if (s.motions.empty()) return 1.0f;
    auto& w = scratch.weights;
    MotionWeightsInto(state, w);
    float len = 0.0f, total = 0.0f;
    for (size_t i = 0; i < s.motions.size(); ++i) {
        // Weights 0.25 and 0.75 on clips of 1 and 2 seconds give 1.75 seconds.
        len += w[i] * s.motions[i].clip->length;
        total += w[i];
    }
    // The fallback of 1 keeps SampleState from dividing by zero.
    return total > 0.0f && len > 0.0f ? len / total : 1.0f;
}

void AnimatorPlayback::Step(Cursor& c, float dt) const {
    if (c.state < 0) return;
    c.seconds += dt * StateSpeed(c.state);
    const auto& s = controller->states[c.state];
    // A looping cursor runs on unwrapped and SampleState takes its fraction. Otherwise time stops
    // at either end, measured with the blend length of the current parameters.
    if (!s.loop) c.seconds = std::clamp(c.seconds, 0.0f, StateLength(c.state));
}

void AnimatorPlayback::Advance(float dt) {
    if (dt <= 0.0f) return;
    Step(target, dt);
    if (fading) {
        // A snapshot has no timeline, so only a live source is stepped.
        if (!sourceIsSnapshot) Step(source, dt);
        fadeElapsed += dt;
        if (fadeElapsed >= fadeDuration) {
            fading = false;
            sourceIsSnapshot = false;
        }
    }
}

// Sums the weighted curve samples per bone, then fills what is lacking from the rest pose.
// Position and rotation keep separate weight totals because a curve may supply just one of them.
void AnimatorPlayback::SampleState(const Cursor& c, std::vector<BonePose>& out) const {
    const std::vector<BonePose>& rest = restPose;
    out = rest;
    if (c.state < 0) return;
    const auto& s = controller->states[c.state];
    if (s.motions.empty()) return;
    const float length = StateLength(c.state);
    float phase = c.seconds / length;  // normalised time
    // Subtracting the floor also wraps backward play: -0.25 becomes 0.75.
    phase = s.loop ? phase - std::floor(phase) : std::clamp(phase, 0.0f, 1.0f);
    auto& weights = scratch.weights;
    MotionWeightsInto(c.state, weights);
    const size_t bones = rest.size();
    auto& pos = scratch.pos;
    auto& rot = scratch.rot;
    auto& posW = scratch.posW;
    auto& rotW = scratch.rotW;
    pos.assign(bones, Vec3(0.0f));
    // An all-zero sum, not the identity, so that no rotation is mixed in beforehand; its dot
    // product with the first sample is 0, which leaves that sample's sign alone.
    rot.assign(bones, Quat(0.0f, 0.0f, 0.0f, 0.0f));
    posW.assign(bones, 0.0f);
    rotW.assign(bones, 0.0f);
    for (size_t m = 0; m < s.motions.size(); ++m) {
        const float w = weights[m];
        if (w <= 0.0f) continue;
        const auto& motion = s.motions[m];
        const float t = phase * motion.clip->length;
        for (size_t k = 0; k < motion.boneOfCurve.size(); ++k) {
            // A negative bone index turns into a huge unsigned one, so the range test below skips
            // it too.
            const auto b = static_cast<size_t>(motion.boneOfCurve[k]);
            if (b >= bones) continue;
            const BoneSample sample = motion.clip->Sample(k, t);
            if (sample.hasPosition) {
                pos[b] += sample.position * w;
                posW[b] += w;
            }
            if (sample.hasRotation) {
                // Weighted quaternion mean, each on the same side as the running sum.
                const Quat q = glm::dot(rot[b], sample.rotation) < 0.0f ? -sample.rotation : sample.rotation;
                rot[b] = Quat(rot[b].w + q.w * w, rot[b].x + q.x * w, rot[b].y + q.y * w, rot[b].z + q.z * w);
                rotW[b] += w;
            }
        }
    }
    // With a clip of weight 0.6 holding a position of 10 and a rest position of 5, the bone ends
    // at 10 * 0.6 + 5 * 0.4 = 8.
    for (size_t b = 0; b < bones; ++b) {
        // A clip that does not animate a bone leaves it at rest for its share of the weight.
        if (posW[b] > 0.0f) out[b].position = pos[b] + rest[b].position * std::max(0.0f, 1.0f - posW[b]);
        if (rotW[b] > 0.0f) {
            Quat q = rot[b];
            const float restShare = std::max(0.0f, 1.0f - rotW[b]);
            // The rest rotation joins on the same side as the sum, or the two would partly cancel.
            // Normalising afterwards makes the sum a rotation again.
            if (restShare > 0.0f) {
                Quat r = rest[b].rotation;
                if (glm::dot(q, r) < 0.0f) r = -r;
                q = Quat(q.w + r.w * restShare, q.x + r.x * restShare, q.y + r.y * restShare, q.z + r.z * restShare);
            }
            out[b].rotation = glm::normalize(q);
        }
    }
}

void AnimatorPlayback::Evaluate(std::vector<BonePose>& out) const {
    SampleState(target, out);
    if (!fading) return;
    const std::vector<BonePose>* from = &snapshot;
    if (!sourceIsSnapshot) {
        // Sampled into its own list, because out already holds the target's pose.
        SampleState(source, scratch.from);
        from = &scratch.from;
    }
    const float w = TransitionWeight();
    for (size_t b = 0; b < out.size() && b < from->size(); ++b) out[b] = Mix((*from)[b], out[b], w);
}

}  // namespace cw
