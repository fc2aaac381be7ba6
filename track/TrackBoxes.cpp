#include "track/TrackBoxes.h"

#include <algorithm>
#include <cmath>

#include "track/TrackMeshArrays.h"

using cw::Vec3;

namespace {

struct Ring {
  Vec3 left, right, up;
};

struct Frame {
  Vec3 origin, forward, up, across;
  float length = 0.0f;
};

// The box frame over rings [from, to]: along the chord between their middles, up as their average.
Frame FrameOver(const std::vector<Ring>& rings, size_t from, size_t to) {
  Frame f;
  const Vec3 a = 0.5f * (rings[from].left + rings[from].right);
  const Vec3 b = 0.5f * (rings[to].left + rings[to].right);
  f.origin = a;
  f.length = glm::length(b - a);
  f.forward = cw::SafeNormalize(b - a, cw::kForward);
  Vec3 up(0.0f);
  for (size_t i = from; i <= to; ++i) up += rings[i].up;
  up -= f.forward * glm::dot(up, f.forward);
  f.up = cw::SafeNormalize(up, cw::kUp);
  // Right-handed (x = y cross z), so the three axes make a rotation; the box is the same either way across.
  f.across = cw::SafeNormalize(glm::cross(f.up, f.forward), cw::kRight);
  return f;
}

bool Fits(const std::vector<Ring>& rings, size_t from, size_t to, const Frame& f, float halfWidth, float tolerance) {
  for (size_t i = from; i <= to; ++i) {
    for (const Vec3& p : {rings[i].left, rings[i].right}) {
      const Vec3 d = p - f.origin;
      if (std::fabs(glm::dot(d, f.up)) > tolerance) return false;
      if (std::fabs(std::fabs(glm::dot(d, f.across)) - halfWidth) > tolerance) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<TrackBox> TrackBoxes::Build(const TrackMeshArrays& slab, bool closed, float thickness, float tolerance,
                                        float longest) {
  std::vector<TrackBox> boxes;
  const size_t count = slab.vertices.size() / 8;
  if (count < 2 || !(thickness > 0.0f)) return boxes;
  std::vector<Ring> rings;
  for (size_t i = 0; i < count; ++i) {
    rings.push_back({slab.vertices[8 * i], slab.vertices[8 * i + 1], slab.normals[8 * i]});
  }
  if (closed) rings.push_back(rings.front());
  float halfWidth = 0.0f;
  for (const Ring& r : rings) halfWidth += 0.5f * glm::length(r.right - r.left);
  halfWidth /= static_cast<float>(rings.size());

  std::vector<Frame> frames;
  size_t from = 0;
  while (from + 1 < rings.size()) {
    size_t to = from + 1;
    Frame best = FrameOver(rings, from, to);
    while (to + 1 < rings.size()) {
      const Frame next = FrameOver(rings, from, to + 1);
      if (next.length > longest || !Fits(rings, from, to + 1, next, halfWidth, tolerance)) break;
      best = next;
      ++to;
    }
    frames.push_back(best);
    from = to;
  }

  // Where two boxes meet at an angle the outer corners part by about the half width times the angle:
  // each reaches past the joint by that much (and a centimetre more, so the faces overlap).
  auto reach = [&](const Frame& a, const Frame& b) {
    const float cosine = std::clamp(glm::dot(a.forward, b.forward), -1.0f, 1.0f);
    return halfWidth * std::tan(0.5f * std::acos(cosine)) + 0.01f;
  };
  // At an open end the box reaches as far as the end ring's corners, which stand square to the road
  // there rather than to the box.
  auto endReach = [&](const Frame& f, const Ring& ring) {
    const Vec3 edge = cw::SafeNormalize(ring.right - ring.left, f.across);
    return halfWidth * std::fabs(glm::dot(edge, f.forward));
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    const bool hasPrev = i > 0 || closed;
    const bool hasNext = i + 1 < frames.size() || closed;
    const Frame& f = frames[i];
    const float back = hasPrev ? reach(frames[(i + frames.size() - 1) % frames.size()], f) : endReach(f, rings.front());
    const float ahead = hasNext ? reach(f, frames[(i + 1) % frames.size()]) : endReach(f, rings.back());
    TrackBox box;
    box.size = Vec3(2.0f * halfWidth, thickness, f.length + back + ahead);
    box.centre = f.origin + f.forward * (0.5f * (f.length + ahead - back)) - f.up * (0.5f * thickness);
    box.rotation = glm::normalize(glm::quat_cast(glm::mat3(f.across, f.up, f.forward)));
    boxes.push_back(box);
  }
  return boxes;
}
