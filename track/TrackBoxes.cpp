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

std::vector<TrackPiece> TrackBoxes::Pieces(const std::vector<TrackBox>& boxes) {
  std::vector<TrackPiece> pieces;
  pieces.reserve(boxes.size());
  for (const TrackBox& b : boxes) pieces.push_back({b, {}});
  return pieces;
}

namespace {

// A face of a piece in its box's frame: the piece lies where dot(normal, p) <= limit.
struct Face {
  glm::dvec3 normal;
  double limit;
};

// Points closer than this to a plane count as on it (world units; the level stays within a few
// hundred units, where floats still resolve a tenth of a millimetre).
constexpr float kOnPlane = 1.0e-4f;
constexpr double kThinnest = 1.0e-3;

std::vector<Vec3> WorldCorners(const TrackPiece& piece) {
  std::vector<Vec3> corners = TrackBoxes::Corners(piece);
  for (Vec3& c : corners) c = piece.box.centre + piece.box.rotation * c;
  return corners;
}

enum class Side { Positive, Negative, Both };

Side SideOf(const std::vector<Vec3>& corners, const cw::Plane& plane) {
  bool positive = false, negative = false;
  for (const Vec3& c : corners) {
    const float d = plane.SignedDistance(c);
    if (d > kOnPlane) positive = true;
    if (d < -kOnPlane) negative = true;
  }
  if (positive && negative) return Side::Both;
  return positive ? Side::Positive : Side::Negative;
}

TrackPiece Keeping(const TrackPiece& piece, const cw::Plane& plane) {
  TrackPiece p = piece;
  p.keep.push_back(plane);
  return p;
}

cw::Plane Flipped(const cw::Plane& plane) { return {-plane.normal, -plane.distance}; }

}  // namespace

std::vector<Vec3> TrackBoxes::Corners(const TrackPiece& piece, float inset) {
  const TrackBox& box = piece.box;
  std::vector<Face> faces;
  const glm::dvec3 half = 0.5 * glm::dvec3(box.size);
  for (int axis = 0; axis < 3; ++axis) {
    glm::dvec3 n(0.0);
    n[axis] = 1.0;
    faces.push_back({n, half[axis] - inset});
    faces.push_back({-n, half[axis] - inset});
  }
  // A world plane kept on its positive side, dot(n, R p + c) + distance >= 0, in the box's frame.
  const glm::dquat toLocal = glm::inverse(glm::dquat(box.rotation));
  for (const cw::Plane& plane : piece.keep) {
    const glm::dvec3 n = toLocal * glm::dvec3(plane.normal);
    const double limit = plane.distance + glm::dot(glm::dvec3(plane.normal), glm::dvec3(box.centre));
    faces.push_back({-n, limit - inset});
  }

  // Every point where three faces meet and that lies within all of them is a corner.
  std::vector<glm::dvec3> corners;
  for (size_t i = 0; i < faces.size(); ++i) {
    for (size_t j = i + 1; j < faces.size(); ++j) {
      for (size_t k = j + 1; k < faces.size(); ++k) {
        const glm::dvec3 jk = glm::cross(faces[j].normal, faces[k].normal);
        const double det = glm::dot(faces[i].normal, jk);
        if (std::fabs(det) < 1.0e-9) continue;
        const glm::dvec3 p = (faces[i].limit * jk + faces[j].limit * glm::cross(faces[k].normal, faces[i].normal) +
                              faces[k].limit * glm::cross(faces[i].normal, faces[j].normal)) /
                             det;
        bool within = true;
        for (const Face& f : faces) {
          if (glm::dot(f.normal, p) > f.limit + 1.0e-6) {
            within = false;
            break;
          }
        }
        if (!within) continue;
        bool seen = false;
        for (const glm::dvec3& c : corners) seen = seen || glm::length(c - p) < 1.0e-6;
        if (!seen) corners.push_back(p);
      }
    }
  }
  // A sliver, a sheet or less: every corner lies on one of its faces.
  bool thin = corners.size() < 4;
  for (size_t f = 0; f < faces.size() && !thin; ++f) {
    double deepest = 0.0;
    for (const glm::dvec3& c : corners) deepest = std::max(deepest, faces[f].limit - glm::dot(faces[f].normal, c));
    thin = deepest < kThinnest;
  }
  std::vector<Vec3> result;
  if (thin) return result;
  for (const glm::dvec3& c : corners) result.emplace_back(c);
  return result;
}

std::vector<TrackPiece> TrackBoxes::CutOut(const std::vector<TrackPiece>& pieces, const std::vector<cw::Plane>& region) {
  std::vector<TrackPiece> kept;
  for (const TrackPiece& piece : pieces) {
    const std::vector<Vec3> corners = WorldCorners(piece);
    bool clear = corners.empty();
    for (const cw::Plane& plane : region) clear = clear || SideOf(corners, plane) == Side::Negative;
    if (clear) {
      if (!corners.empty()) kept.push_back(piece);
      continue;
    }
    // Peel off, plane by plane, what lies outside it; what is left at the end is inside the region.
    TrackPiece rest = piece;
    for (const cw::Plane& plane : region) {
      const std::vector<Vec3> restCorners = WorldCorners(rest);
      if (restCorners.empty()) break;
      const Side side = SideOf(restCorners, plane);
      if (side == Side::Positive) continue;
      if (side == Side::Negative) {
        kept.push_back(rest);
        break;
      }
      const TrackPiece outside = Keeping(rest, Flipped(plane));
      if (!Corners(outside).empty()) kept.push_back(outside);
      rest = Keeping(rest, plane);
    }
  }
  return kept;
}
