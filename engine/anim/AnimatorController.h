#pragma once
// The stored description of an animator: float parameters and states. A state plays one clip or a 2D
// blend tree of clips placed at positions in the plane of two float parameters. A state's playback
// speed is its speed times, when it names one, a float parameter.
// Content form (kind "animator"):
//   { "kind": "animator", "defaultState": "Walk",
//     "parameters": [ { "name": "speedMultiplier", "default": 1 } ],
//     "states": [
//       { "name": "Walk", "clip": "Anim/Walk", "speed": 0.06, "speedParameter": "speedMultiplier", "loop": true },
//       { "name": "Blend Tree", "blendTree": { "parameterX": "X", "parameterY": "Y",
//           "clips": [ { "clip": "Anim/HandIdle", "position": [0, 0] }, ... ] } } ] }
// A "clip" is a content path or an inline clip object.
#include <memory>
#include <optional>
#include <string>
#include <vector>


#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

class AnimatorController : public Asset {
    CW_ASSET(AnimatorController, "animator")
   public:
    struct Parameter {
        std::string name;
        float defaultValue = 0.0f;
        static void Reflect(TypeBuilder<Parameter>& t);
    };
    struct Motion {
        std::shared_ptr<AnimationClip> clip;
        Vec2 position{0.0f};
        std::vector<int> boneOfCurve;  // bone index for each of the clip's curves
    };
    struct State {
        std::string name;
        std::vector<Motion> motions;
        bool blendTree = false;
        int parameterX = -1, parameterY = -1;
        float speed = 1.0f;
        int speedParameter = -1;
        bool loop = true;
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<std::string> bonePaths;  // every bone any clip animates
    int defaultState = 0;

    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;

    // What an animator file says; Build turns names into indices and gathers the bones.
    struct Source {
        struct BlendClip {
            std::shared_ptr<AnimationClip> clip;
            Vec2 position{0.0f};
            static void Reflect(TypeBuilder<BlendClip>& t);
        };
        struct BlendTree {
            std::string parameterX, parameterY;
            std::vector<BlendClip> clips;
            static void Reflect(TypeBuilder<BlendTree>& t);
        };
        struct StateSource {
            std::string name;
            std::shared_ptr<AnimationClip> clip;
            std::optional<BlendTree> blendTree;
            float speed = 1.0f;
            std::string speedParameter;
            std::optional<bool> loop;  // the clip's own when not given
            static void Reflect(TypeBuilder<StateSource>& t);
            static bool Loaded(StateSource& s, LoadContext& ctx);
        };
        std::string defaultState;
        std::vector<Parameter> parameters;
        std::vector<StateSource> states;
        static void Reflect(TypeBuilder<Source>& t);
    };
    // Problems are reported with the file and field; a state whose clips cannot be found keeps its
    // name and plays nothing, so cross-fades to it still work.
    static std::shared_ptr<AnimatorController> Build(const Source& source, bool usable, LoadContext& ctx);

private:
    int BoneIndex(const std::string& path);
};

}  // namespace cw
