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
    CW_ASSET_FIELDS("length", "loop", "bones")
   public:
    struct PositionKey { float time; Vec3 value; };
    struct RotationKey { float time; Quat value; };
    struct BoneCurve {
        std::string path;
        bool smooth = false;  // smooth: eases in and out of every key instead of a straight blend
        std::vector<RotationKey> rotation;
        std::vector<PositionKey> position;
    };

    float length = 1.0f;
    bool loop = true;
    std::vector<BoneCurve> bones;

    // Reads the content form; problems are reported against `file` and skipped (a clip with a bad
    // bone keeps its other bones). Returns nullptr only when the whole description is unusable.
    static std::shared_ptr<AnimationClip> Parse(const nlohmann::json& j, const std::string& file);
    static std::shared_ptr<AnimationClip> LoadAsset(const nlohmann::json& j, AssetContext& context);

    // Sample of bone curve `index` at `time` seconds (already wrapped or clamped by the caller).
    BoneSample Sample(size_t index, float time) const;
};

}  // namespace cw
