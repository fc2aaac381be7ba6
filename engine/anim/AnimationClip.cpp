#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"

namespace cw {

CW_REGISTER_ASSET(AnimationClip)

std::shared_ptr<AnimationClip> AnimationClip::LoadAsset(const nlohmann::json& j, AssetContext& context) {
    return Parse(j, context.file);
}

namespace {

bool ReadKey(const nlohmann::json& k, float& time, Vec3& value) {
    if (!k.is_array() || k.size() != 4) return false;
    for (const auto& e : k) {
        if (!e.is_number()) return false;
    }
    time = k[0].get<float>();
    value = Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
    return true;
}

// Keys sorted by time; a key list that is not a list of [t, x, y, z] is reported and dropped.
template <class Key, class Convert>
std::vector<Key> ReadKeys(const nlohmann::json& list, const std::string& file, const std::string& field,
                          Convert convert) {
    std::vector<Key> keys;
    if (!list.is_array()) {
        ContentErrors::Report(file, field, "expected a list of [time, x, y, z] keys");
        return keys;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        float t = 0.0f;
        Vec3 v{0.0f};
        if (!ReadKey(list[i], t, v)) {
            ContentErrors::Report(file, field + "[" + std::to_string(i) + "]", "expected [time, x, y, z] numbers");
            continue;
        }
        keys.push_back(Key{t, convert(v)});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    return keys;
}

// Index of the last key at or before t, and the blend factor towards the next one.
template <class Key>
size_t Segment(const std::vector<Key>& keys, float t, float& f) {
    f = 0.0f;
    // Written so that a NaN time (from a NaN speed somewhere) takes the first key rather than an
    // index before it.
    if (!(t > keys.front().time)) return 0;
    if (t >= keys.back().time) return keys.size() - 1;
    const auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    f = span > 0.0f ? (t - keys[i].time) / span : 0.0f;
    return i;
}

float Shape(float f, bool smooth) { return smooth ? f * f * (3.0f - 2.0f * f) : f; }

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Parse(const nlohmann::json& j, const std::string& file) {
    if (!j.is_object()) {
        ContentErrors::Report(file, "", "a clip must be an object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() <= 0.0f) {
            ContentErrors::Report(file, "length", "expected a number above 0; using 1");
        } else {
            clip->length = j["length"].get<float>();
        }
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) ContentErrors::Report(file, "loop", "expected true or false");
        else clip->loop = j["loop"].get<bool>();
    }
    const auto bones = j.find("bones");
    if (bones == j.end() || !bones->is_array()) {
        ContentErrors::Report(file, "bones", "expected a list of bone curves");
        return clip;
    }
    for (size_t b = 0; b < bones->size(); ++b) {
        const auto& bj = (*bones)[b];
        const std::string where = "bones[" + std::to_string(b) + "]";
        if (!bj.is_object() || !bj.contains("path") || !bj["path"].is_string()) {
            ContentErrors::Report(file, where + ".path", "every bone curve needs a path (\"\" = the animator's own object)");
            continue;
        }
        BoneCurve curve;
        curve.path = bj["path"].get<std::string>();
        if (bj.contains("interpolation")) {
            const auto& ij = bj["interpolation"];
            if (ij == "smooth") curve.smooth = true;
            else if (ij != "linear") ContentErrors::Report(file, where + ".interpolation", "expected \"linear\" or \"smooth\"");
        }
        if (bj.contains("rotation")) {
            curve.rotation = ReadKeys<RotationKey>(bj["rotation"], file, where + ".rotation",
                                                   [](Vec3 e) { return EulerToQuat(e); });
            // Consecutive keys take the short way round.
            for (size_t k = 1; k < curve.rotation.size(); ++k) {
                if (glm::dot(curve.rotation[k - 1].value, curve.rotation[k].value) < 0.0f) {
                    curve.rotation[k].value = -curve.rotation[k].value;
                }
            }
        }
        if (bj.contains("position")) {
            curve.position = ReadKeys<PositionKey>(bj["position"], file, where + ".position", [](Vec3 v) { return v; });
        }
        if (curve.rotation.empty() && curve.position.empty()) {
            ContentErrors::Report(file, where, "bone curve has no rotation or position keys");
            continue;
        }
        clip->bones.push_back(std::move(curve));
    }
    return clip;
}

BoneSample AnimationClip::Sample(size_t index, float time) const {
    BoneSample s;
    if (index >= bones.size()) return s;
    const BoneCurve& c = bones[index];
    float f = 0.0f;
    if (!c.rotation.empty()) {
        const size_t i = Segment(c.rotation, time, f);
        s.hasRotation = true;
        s.rotation = i + 1 < c.rotation.size()
                         ? glm::normalize(glm::slerp(c.rotation[i].value, c.rotation[i + 1].value, Shape(f, c.smooth)))
                         : c.rotation[i].value;
    }
    if (!c.position.empty()) {
        const size_t i = Segment(c.position, time, f);
        s.hasPosition = true;
        s.position = i + 1 < c.position.size()
                         ? glm::mix(c.position[i].value, c.position[i + 1].value, Shape(f, c.smooth))
                         : c.position[i].value;
    }
    return s;
}

}  // namespace cw
