/*
 * Turns content anchors into cubic segments and offers the maths to evaluate and measure them.
 * FromAnchors first drops unusable points, then reads the handles, works out automatic ones, and
 * joins neighbouring anchors into segments. Work is done in double precision from the moment the
 * points are read. Point, Derivative and ArcLength take a segment and hold no state.
 */
#include "engine/path/BezierCurve.h"

#include <cmath>
#include <string>

namespace cw {
namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The fallback also covers vectors too short to have a meaningful direction, so coinciding anchors
// do not lead to a division by zero.
glm::dvec3 UnitOr(const glm::dvec3& v, const glm::dvec3& fallback) {
  double len = glm::length(v);
  return len > 1e-12 ? v / len : fallback;
}

// Handle offsets from the content, or a zero offset (automatic) when the list or entry is unusable.
std::vector<glm::dvec3> ReadHandles(const std::vector<Vec3>& list, const std::vector<size_t>& kept,
                                    size_t anchorCount, const char* field, std::vector<PathProblem>* problems) {
  // The result is indexed by kept anchor, the list by original anchor. If point 1 of three was
  // dropped, kept is {0, 2} and out[1] comes from list[2], so handles stay with their own points.
  std::vector<glm::dvec3> out(kept.size(), glm::dvec3(0.0));
  if (list.empty()) return out;
  if (list.size() != anchorCount && problems) {
    problems->push_back({field, "has " + std::to_string(list.size()) + " entries for " +
                                    std::to_string(anchorCount) + " points; missing handles are automatic"});
  }
  for (size_t k = 0; k < kept.size(); ++k) {
    size_t i = kept[k];
    if (i >= list.size()) continue;
    if (!Finite(list[i])) {
      if (problems) problems->push_back({field, "entry " + std::to_string(i) + " is not a finite vector; made automatic"});
      continue;
    }
    out[k] = glm::dvec3(list[i]);
  }
  return out;
}

}  // namespace

BezierCurve BezierCurve::FromAnchors(const PathAnchors& anchors, std::vector<PathProblem>* problems) {
  BezierCurve curve;
  const bool planar = anchors.space == PathSpace::Planar;
  std::vector<size_t> kept;
  for (size_t i = 0; i < anchors.points.size(); ++i) {
    if (!Finite(anchors.points[i])) {
      if (problems) problems->push_back({"points", "point " + std::to_string(i) + " is not a finite vector; left out"});
      continue;
    }
    kept.push_back(i);
    glm::dvec3 p(anchors.points[i]);
    if (planar) p.y = 0.0;
    curve.anchorPoints.push_back(p);
    curve.anchorSource.push_back(i);
  }
  std::vector<glm::dvec3> inH = ReadHandles(anchors.handlesIn, kept, anchors.points.size(), "handlesIn", problems);
  std::vector<glm::dvec3> outH = ReadHandles(anchors.handlesOut, kept, anchors.points.size(), "handlesOut", problems);

  double smooth = anchors.smoothness;
  // NaN fails every comparison, so the finite check is what catches it.
  if (!std::isfinite(smooth) || smooth <= 0.0 || smooth > 1.0) {
    if (problems) problems->push_back({"smoothness", "must lie in (0, 1]; using 0.3"});
    smooth = 0.3;
  }

  const auto& p = curve.anchorPoints;
  const size_t n = p.size();
  // A lone anchor stays available through Anchors, but there is no segment to build.
  if (n < 2) return curve;
  const bool closed = anchors.closed && n >= 2;

  // Automatic handles: the direction at an anchor halves the angle between its two chords, and each
  // handle reaches a share of its own chord, so unevenly spaced anchors do not overshoot.
  std::vector<glm::dvec3> autoIn(n), autoOut(n);
  for (size_t i = 0; i < n; ++i) {
    bool hasPrev = closed || i > 0;
    bool hasNext = closed || i + 1 < n;
    // At the end of an open curve the missing neighbour is replaced by the anchor itself, giving
    // that side a zero length and no direction.
    glm::dvec3 prev = hasPrev ? p[(i + n - 1) % n] : p[i];
    glm::dvec3 next = hasNext ? p[(i + 1) % n] : p[i];
    double lenPrev = glm::length(p[i] - prev);
    double lenNext = glm::length(next - p[i]);
    glm::dvec3 dirPrev = UnitOr(p[i] - prev, glm::dvec3(0.0));
    glm::dvec3 dirNext = UnitOr(next - p[i], glm::dvec3(0.0));
    // When the chords point in exactly opposite directions their sum is zero and has no direction,
    // so the next chord decides.
    glm::dvec3 dir = UnitOr(dirPrev + dirNext, dirNext != glm::dvec3(0.0) ? dirNext : dirPrev);
    // With smoothness 0.3, a previous chord of 10 and a next chord of 2, the incoming handle is 3
    // long and the outgoing one 0.6, both on the same line through the anchor.
    autoIn[i] = -dir * lenPrev * smooth;
    autoOut[i] = dir * lenNext * smooth;
  }

  // A handle given for this side wins; otherwise the other side's handle is mirrored, which keeps
  // the curve smooth through the anchor; only with neither is the automatic one used. Zero means
  // "not given", so an explicit zero handle is automatic too.
  auto handleOut = [&](size_t i) {
    if (outH[i] != glm::dvec3(0.0)) return outH[i];
    if (inH[i] != glm::dvec3(0.0)) return -inH[i];
    return autoOut[i];
  };
  auto handleIn = [&](size_t i) {
    if (inH[i] != glm::dvec3(0.0)) return inH[i];
    if (outH[i] != glm::dvec3(0.0)) return -outH[i];
    return autoIn[i];
  };

  // Four anchors give three segments when open and four when closed, where the index j wraps back
  // to anchor 0.
  size_t segCount = closed ? n : n - 1;
  for (size_t i = 0; i < segCount; ++i) {
    size_t j = (i + 1) % n;
    Segment s{p[i], p[i] + handleOut(i), p[j] + handleIn(j), p[j]};
    // The anchors were flattened earlier, but explicit handles may still carry a height that would
    // lift the curve off the plane.
    if (planar) {
      s.p1.y = 0.0;
      s.p2.y = 0.0;
    }
    curve.segments.push_back(s);
  }
  return curve;
}

BezierCurve BezierCurve::Transformed(const Mat4& m) const {
  glm::dmat4 dm(m);
  // The 1.0 in w lets the translation act on the points. The resulting w is dropped without
  // dividing, so a projective matrix would give wrong points.
  auto apply = [&](const glm::dvec3& v) { return glm::dvec3(dm * glm::dvec4(v, 1.0)); };
  BezierCurve out;
  for (const Segment& s : segments) out.segments.push_back({apply(s.p0), apply(s.p1), apply(s.p2), apply(s.p3)});
  for (const glm::dvec3& a : anchorPoints) out.anchorPoints.push_back(apply(a));
  out.anchorSource = anchorSource;
  return out;
}

glm::dvec3 BezierCurve::Point(const Segment& s, double t) {
  double u = 1.0 - t;
  return u * u * u * s.p0 + 3.0 * u * u * t * s.p1 + 3.0 * u * t * t * s.p2 + t * t * t * s.p3;
}

// The change of position per unit of t, not a unit vector; its length is the speed that ArcLength
// integrates. It is zero at t = 0 when p1 coincides with p0.
glm::dvec3 BezierCurve::Derivative(const Segment& s, double t) {
  double u = 1.0 - t;
  return 3.0 * u * u * (s.p1 - s.p0) + 6.0 * u * t * (s.p2 - s.p1) + 3.0 * t * t * (s.p3 - s.p2);
}

double BezierCurve::ArcLength(const Segment& s, double a, double b) {
  // Five-point Gauss-Legendre on [a, b]; the speed of a cubic is smooth, and callers keep [a, b] short.
  static constexpr double kX[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
  static constexpr double kW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                   0.2369268850561891, 0.2369268850561891};
  // The sample places lie in [-1, 1] and are mapped onto [a, b]; the weights add up to 2, hence
  // the final factor half. For a constant speed of 3 on [0, 0.5], the sum is 6 and half is 0.25,
  // giving 1.5.
  double half = 0.5 * (b - a), mid = 0.5 * (a + b), sum = 0.0;
  for (int k = 0; k < 5; ++k) sum += kW[k] * glm::length(Derivative(s, mid + half * kX[k]));
  return sum * half;
}

}  // namespace cw
