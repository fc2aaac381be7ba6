/*
 * Reads keyframed bone curves from content and evaluates them at a given time. Loading puts a
 * curve's keys in time order and aligns the signs of its rotations. Sample depends on that order,
 * because Segment finds the surrounding keys by binary search. Segment gives a key index and a
 * blend factor, Shape eases the factor for smooth curves, and Sample mixes the two keys.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/scene/Reflect.h"

CW_ENUM(cw::AnimationClip::Interpolation, "linear", "smooth")

namespace cw {

CW_REGISTER_ASSET(AnimationClip)

void AnimationClip::PositionKey::Reflect(TypeBuilder<PositionKey>& t) {
    // Positional form reads the fields in the order they are listed, so time must stay ahead of
    // value to match [t, x, y, z].
    t.Positional();
    t.Field("time", &PositionKey::time);
    t.Field("value", &PositionKey::value);
}

void AnimationClip::RotationKey::Reflect(TypeBuilder<RotationKey>& t) {
    t.Positional();
    t.Field("time", &RotationKey::time);
    t.Field("value", &RotationKey::value);
}

void AnimationClip::BoneCurve::Reflect(TypeBuilder<BoneCurve>& t) {
    t.Field("path", &BoneCurve::path).Required("every bone curve needs a path (\"\" = the animator's own object)");
    t.Field("interpolation", &BoneCurve::interpolation);
    t.Field("rotation", &BoneCurve::rotation);
    t.Field("position", &BoneCurve::position);
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length).Above(0);
    t.Field("loop", &AnimationClip::loop);
    t.Field("bones", &AnimationClip::bones).Required("a clip lists its bone curves");
}

namespace {
template <class Key>
void SortByTime(std::vector<Key>& keys) {
    // Stable, so keys with equal times keep their content order. Two keys at 0.5 make a jump: the
    // blend runs up to the first one, and from 0.5 on the second one holds.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}
}  // namespace

bool AnimationClip::BoneCurve::Loaded(BoneCurve& curve, LoadContext& ctx) {
    if (curve.rotation.empty() && curve.position.empty()) {
        ctx.Error("bone curve has no rotation or position keys");
        return false;
    }
    SortByTime(curve.rotation);
    SortByTime(curve.position);
    // Consecutive keys take the short way round.
    for (size_t k = 1; k < curve.rotation.size(); ++k) {
        // q and -q are the same rotation, and a negative dot product means the pair lies on the
        // long arc. Going forward compares each key with a neighbour whose sign is already
        // settled, which is why sorting comes first.
        if (glm::dot(curve.rotation[k - 1].value, curve.rotation[k].value) < 0.0f) {
            curve.rotation[k].value = -curve.rotation[k].value;
        }
    }
    return true;
}

namespace {

// Index of the last key at or before t, and the blend factor towards the next one.
template <class Key>
size_t Segment(const std::vector<Key>& keys, float t, float& f) {
    f = 0.0f;
    // Written so that a NaN time (from a NaN speed somewhere) takes the first key rather than an
    // index before it.
    if (!(t > keys.front().time)) return 0;
    if (t >= keys.back().time) return keys.size() - 1;
    // The two returns above leave only times strictly between the first and last key, so both i
    // and i + 1 exist. With keys at 0, 1 and 3 and t = 1.5, the search stops at index 2, giving i
    // = 1 and f = 0.5 / 2 = 0.25.
    const auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    f = span > 0.0f ? (t - keys[i].time) / span : 0.0f;
    return i;
}

float Shape(float f, AnimationClip::Interpolation interpolation) {
    // The smooth curve is flat at both ends: 0.25 becomes 0.15625, while 0, 0.5 and 1 stay as they
    // are.
    return interpolation == AnimationClip::Interpolation::Smooth ? f * f * (3.0f - 2.0f * f) : f;
}

}  // namespace

BoneSample AnimationClip::Sample(size_t index, float time) const {
    BoneSample s;
    // An index out of range yields a sample with both has flags false, the same as a bone with
    // nothing to say.
    if (index >= bones.size()) return s;
    const BoneCurve& c = bones[index];
    float f = 0.0f;
    if (!c.rotation.empty()) {
        const size_t i = Segment(c.rotation, time, f);
        s.hasRotation = true;
        s.rotation = i + 1 < c.rotation.size()
                         ? glm::normalize(glm::slerp(c.rotation[i].value, c.rotation[i + 1].value, Shape(f, c.interpolation)))
                         : c.rotation[i].value;
    }
    if (!c.position.empty()) {
        const size_t i = Segment(c.position, time, f);
        s.hasPosition = true;
        s.position = i + 1 < c.position.size()
                         ? glm::mix(c.position[i].value, c.position[i + 1].value, Shape(f, c.interpolation))
                         : c.position[i].value;
    }
    return s;
}

}  // namespace cw
