/*
 * Drives bone transforms from a controller's playback. The public calls go through Ready, which
 * makes the playback and binds the bones when needed, so none of them relies on an earlier setup
 * call. State and parameter names are turned into controller indexes before they reach the
 * playback. Step advances time, evaluates a pose and writes it to the bones, matching the two
 * lists by index.
 */
#include "engine/anim/Animator.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

namespace cw {

CW_REGISTER_COMPONENT(Animator)

void Animator::Warn(const std::string& message) {
    // insert reports false for a message already held, so a fault met every frame is logged once
    // per animator.
    if (!warned.insert(message).second) return;
    Log::Warning("animator on \"" + (Owner() ? Owner()->name : std::string("?")) + "\"", message);
}

bool Animator::Ready() {
    if (!controller) {
        Warn("has no controller");
        return false;
    }
    // Comparing with the controller the playback was made for catches one swapped at run time. The
    // new playback starts afresh, and the bones are bound again because their indexes belong to
    // the old controller's path list.
    if (playing != controller || !playback) {
        playback = std::make_unique<AnimatorPlayback>(controller);
        playing = controller;
        bonesBound = false;
    }
    if (!bonesBound) BindBones();
    return true;
}

void Animator::BindBones() {
    bones.clear();
    std::vector<BonePose> rest;
    for (const std::string& path : playing->bonePaths) {
        SceneObject* bone = path.empty() ? Owner() : Owner()->FindPath(path);
        if (!bone) Warn("no bone at \"" + path + "\"");
        // A missing bone still gets an empty entry here and a default pose below. Skipping it
        // would shift the later bones against bonePaths and the evaluated pose.
        bones.emplace_back(bone);
        BonePose pose;
        if (bone) {
            // The rest pose is whatever the bones hold at the moment of binding, which happens
            // again after a hierarchy change.
            pose.position = bone->transform.LocalPosition();
            pose.rotation = bone->transform.LocalRotation();
        }
        rest.push_back(pose);
    }
    playback->SetRestPose(std::move(rest));
    bonesBound = true;
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int layer, float startTime) {
    if (!Ready()) return;
    if (layer != 0 && layer != -1) Warn("has only layer 0; layer " + std::to_string(layer) + " treated as 0");
    const int s = playing->FindState(state);
    if (s < 0) {
        Warn("no state \"" + state + "\"");
        return;
    }
    playback->CrossFade(s, seconds, startTime);
}

void Animator::Play(const std::string& state) {
    if (!Ready()) return;
    const int s = playing->FindState(state);
    if (s < 0) {
        Warn("no state \"" + state + "\"");
        return;
    }
    playback->Play(s, 0.0f);
}

void Animator::SetFloat(const std::string& name, float value) {
    if (!Ready()) return;
    const int p = playing->FindParameter(name);
    if (p < 0) {
        Warn("no float parameter \"" + name + "\"");
        return;
    }
    playback->SetFloat(p, value);
}

float Animator::GetFloat(const std::string& name) {
    if (!Ready()) return 0.0f;
    const int p = playing->FindParameter(name);
    if (p < 0) {
        Warn("no float parameter \"" + name + "\"");
        return 0.0f;
    }
    return playback->GetFloat(p);
}

std::string Animator::CurrentStateName() {
    // Ready must be asked first, since it creates the playback that the second test reads.
    if (!Ready() || playback->CurrentState() < 0) return "";
    return playing->states[playback->CurrentState()].name;
}

bool Animator::IsInTransition() { return Ready() && playback->InTransition(); }

void Animator::Step(float dt) {
    if (!Ready()) return;
    playback->Advance(dt);
    auto& pose = pose_;
    playback->Evaluate(pose);
    for (size_t i = 0; i < bones.size() && i < pose.size(); ++i) {
        if (SceneObject* bone = bones[i].Get()) bone->transform.SetLocalPose(pose[i].position, pose[i].rotation);
    }
}

void Animator::OnUpdate() { Step(Time::deltaTime()); }

}  // namespace cw
