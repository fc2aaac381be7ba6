#pragma once
// Plays an animator description (asset kind "animator") on the bones below this component's object:
// every frame it advances the playing state and any cross-fade and writes the bones' local rotations
// and positions. A disabled animator writes nothing, leaving the pose to physics.
// There is one layer; layer 0 (or -1, "the current one") is accepted.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorPlayback.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class Animator : public Component {
    CW_COMPONENT(Animator)
public:
    std::shared_ptr<AnimatorController> controller;

    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = 0, float startTime = 0.0f);
    void Play(const std::string& state);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name);
    // The state playing or being faded to; "" without a controller.
    std::string CurrentStateName();
    bool IsInTransition();

    // Advances by dt and writes the pose (OnUpdate does this with the frame time).
    void Step(float dt);

    void OnUpdate() override;
    void OnHierarchyChanged() override { bonesBound = false; }

    static void Reflect(TypeBuilder<Animator>& t) { t.Field("controller", &Animator::controller); }

private:
    bool Ready();
    void BindBones();
    void Warn(const std::string& message);

    std::unique_ptr<AnimatorPlayback> playback;
    std::shared_ptr<AnimatorController> playing;  // the controller `playback` was made for
    std::vector<Ref<SceneObject>> bones;          // per controller bone path; empty where missing
    bool bonesBound = false;
    std::unordered_set<std::string> warned;
    std::vector<BonePose> pose_;  // reused every frame
};

}  // namespace cw
