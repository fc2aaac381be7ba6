#pragma once
// A keyframed clip: per bone (a path of child names below the animator's object) keyframes of local
// rotation (Euler degrees) and/or local position, with a length and a loop flag.
// Content form (kind "clip"):
//   { "kind": "clip", "length": 1.0, "loop": true,
//     "bones": [ { "path": "Arm/Hand", "interpolation": "linear" | "smooth",
//                  "rotation": [[t, x, y, z], ...], "position": [[t, x, y, z], ...] } ] }
#include <memory>
#include <string>
#include <vector>


#include "engine/core/Math.h"
#include "engine/scene/Assets.h"

namespace cw {

struct BoneSample {
    bool hasRotation = false, hasPosition = false;
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 position{0.0f};
};

class AnimationClip : public Asset {
    CW_ASSET(AnimationClip, "clip")
   public:
    // smooth: eases in and out of every key instead of a straight blend.
    enum class Interpolation { Linear, Smooth };
    // [t, x, y, z] in content.
    struct PositionKey {
        float time = 0.0f;
        Vec3 value{0.0f};
        static void Reflect(TypeBuilder<PositionKey>& t);
    };
    // [t, x, y, z] in content, the angles in degrees.
    struct RotationKey {
        float time = 0.0f;
        Quat value{1.0f, 0.0f, 0.0f, 0.0f};
        static void Reflect(TypeBuilder<RotationKey>& t);
    };
    struct BoneCurve {
        std::string path;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<RotationKey> rotation;
        std::vector<PositionKey> position;
        static void Reflect(TypeBuilder<BoneCurve>& t);
        // Keys in time order, rotations the short way round; a curve without keys is left out.
        static bool Loaded(BoneCurve& curve, LoadContext& ctx);
    };

    float length = 1.0f;
    bool loop = true;
    std::vector<BoneCurve> bones;

    // Problems are reported with the file and field and skipped: a clip with a bad bone keeps its other
    // bones, a bone with a bad key its other keys.
    static void Reflect(TypeBuilder<AnimationClip>& t);

    // Sample of bone curve `index` at `time` seconds (already wrapped or clamped by the caller).
    BoneSample Sample(size_t index, float time) const;
};

}  // namespace cw
