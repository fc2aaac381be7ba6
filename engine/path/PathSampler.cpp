/*
 * Samples a Bezier curve at equal steps of arc length and gives each vertex a tangent and a
 * normal. Sample measures every segment into a table of cumulative distance, picks a whole number
 * of intervals, then walks the tables once to place the vertices. Frames come last because they
 * are built from the finished tangents, and rolls are applied on top of the finished frames. Bad
 * input is replaced by a usable value, and reported if the caller passed a problem list.
 */
#include "engine/path/PathSampler.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cw {
namespace {

// Arc-length table of one segment: parameter and cumulative path distance at sub-interval ends.
struct SegmentTable {
  // Both lists share an index. `s` counts from the start of the path, so a segment's first entry
  // equals the previous segment's last.
  std::vector<double> t, s;
};

// Expects a unit vector. Near the vertical, crossing with up would give almost nothing to
// normalize, so right takes over once |y| reaches 0.9.
Vec3 Perpendicular(const Vec3& v) {
  Vec3 other = std::fabs(v.y) < 0.9f ? kUp : kRight;
  return glm::normalize(glm::cross(other, v));
}

// Rotates v about the unit axis by `radians` (Rodrigues).
Vec3 RotateAbout(const Vec3& v, const Vec3& axis, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return v * c + glm::cross(axis, v) * s + axis * glm::dot(axis, v) * (1.0f - c);
}

// The result lies between -pi and pi, positive for a turn about `axis` by the same rule as
// RotateAbout. Both vectors should be perpendicular to the unit axis.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return std::atan2(glm::dot(glm::cross(from, to), axis), glm::dot(from, to));
}

// Parameter t inside [ta, tb] whose distance from the path start is `target`.
double SolveParameter(const BezierCurve::Segment& seg, double ta, double tb, double sa, double sb, double target) {
  if (sb - sa <= 0.0) return ta;
  // Starts from a straight-line guess: with ta 0.25, tb 0.5, sa 10, sb 12 and target 11 it is
  // 0.375. Newton steps then refine it, as the derivative of arc length is the speed; the clamp
  // keeps a wild step inside the interval.
  double t = ta + (tb - ta) * (target - sa) / (sb - sa);
  for (int iter = 0; iter < 6; ++iter) {
    double f = sa + BezierCurve::ArcLength(seg, ta, t) - target;
    double speed = glm::length(BezierCurve::Derivative(seg, t));
    if (speed < 1e-12) break;
    double next = std::clamp(t - f / speed, ta, tb);
    if (std::fabs(next - t) < 1e-12) {
      t = next;
      break;
    }
    t = next;
  }
  return t;
}

}  // namespace

PathVertices PathSampler::Sample(const PathAnchors& anchors, const Mat4& localToWorld,
                                 std::vector<PathProblem>* problems) {
  PathVertices v;
  v.threeD = anchors.space == PathSpace::ThreeD;

  double spacing = anchors.spacing;
  if (!std::isfinite(spacing) || spacing <= 0.0) {
    if (problems) problems->push_back({"spacing", "must be a positive number; using 1"});
    spacing = 1.0;
  }
  Vec3 up = kUp;
  if (v.threeD) {
    const Vec3& u = anchors.up;
    bool ok = std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.z) && glm::length(u) > 1e-6f;
    if (ok) {
      up = glm::normalize(u);
    } else if (problems) {
      problems->push_back({"up", "must be a finite non-zero vector; using (0, 1, 0)"});
    }
  }

  BezierCurve curve = BezierCurve::FromAnchors(anchors, problems).Transformed(localToWorld);
  // Directions that stand on the path's plane follow the inverse transpose; a degenerate transform
  // (a zero scale) keeps the plain linear part so nothing becomes infinite.
  Mat3 lin(localToWorld);
  Mat3 normalMat = std::fabs(glm::determinant(lin)) > 1e-12f ? glm::transpose(glm::inverse(lin)) : lin;
  v.up = SafeNormalize(normalMat * up, up);

  const auto& segs = curve.Segments();
  const auto& anchorPts = curve.Anchors();
  if (anchorPts.empty()) {
    if (problems) problems->push_back({"points", "the path has no points"});
    return v;
  }
  if (anchors.closed && anchorPts.size() < 3 && problems) {
    problems->push_back({"closed", "a closed path needs at least three points"});
  }
  v.closed = anchors.closed && anchorPts.size() >= 2;

  // Arc-length tables, a few sub-intervals per vertex so the inversion below starts close.
  std::vector<SegmentTable> tables(segs.size());
  double total = 0.0;
  for (size_t i = 0; i < segs.size(); ++i) {
    const auto& s = segs[i];
    double hull = glm::length(s.p1 - s.p0) + glm::length(s.p2 - s.p1) + glm::length(s.p3 - s.p2);
    // The control polygon is never shorter than the curve, so this gives at least about four
    // sub-intervals per vertex step within the limits. A hull of 10 at spacing 1 gives 40; a hull
    // of 1 is raised from 4 to 8.
    int subs = static_cast<int>(std::clamp(std::ceil(hull / spacing * 4.0), 8.0, 8192.0));
    SegmentTable& tab = tables[i];
    tab.t.resize(subs + 1);
    tab.s.resize(subs + 1);
    tab.t[0] = 0.0;
    tab.s[0] = total;
    for (int k = 1; k <= subs; ++k) {
      tab.t[k] = static_cast<double>(k) / subs;
      total += BezierCurve::ArcLength(s, tab.t[k - 1], tab.t[k]);
      tab.s[k] = total;
    }
  }

  // Written as a negated comparison so that a NaN total lands here too.
  if (!(total > 1e-9) || !std::isfinite(total)) {
    // A single point (or all anchors on one spot): one vertex, facing forward.
    v.closed = false;
    v.points.push_back(Vec3(anchorPts.front()));
    Vec3 forward = SafeNormalize(lin * kForward, kForward);
    v.tangents.push_back(forward);
    v.normals.push_back(SafeNormalize(glm::cross(v.up, forward), Perpendicular(forward)));
    v.times.push_back(0.0f);
    v.distances.push_back(0.0f);
    return v;
  }

  // Rounding to whole intervals makes the step differ slightly from the spacing: a length of 10.4
  // at spacing 1 gives 10 intervals of 1.04.
  double wanted = std::max(1.0, std::round(total / spacing));
  if (v.closed) wanted = std::max(wanted, 3.0);
  // An open path has one vertex more than it has intervals, so its limit is one lower.
  int maxIntervals = v.closed ? kMaxVertices : kMaxVertices - 1;
  if (wanted > maxIntervals) {
    if (problems) {
      problems->push_back({"spacing", "is too small for a path " + std::to_string(total) + " long; using " +
                                          std::to_string(total / maxIntervals)});
    }
    wanted = maxIntervals;
  }
  const int intervals = static_cast<int>(wanted);
  // A closed path does not repeat its first vertex; its last interval leads back to it. With 12
  // intervals of 1, a loop has 12 vertices ending at distance 11, an open path 13 ending at 12.
  const int count = v.closed ? intervals : intervals + 1;
  const double step = total / intervals;

  v.points.resize(count);
  v.tangents.resize(count);
  v.times.resize(count);
  v.distances.resize(count);
  std::vector<float> rolls(count, 0.0f);
  const bool useRolls = v.threeD && !anchors.rolls.empty();
  if (v.threeD && !anchors.rolls.empty() && anchors.rolls.size() != anchors.points.size() && problems) {
    problems->push_back({"rolls", "has " + std::to_string(anchors.rolls.size()) + " entries for " +
                                      std::to_string(anchors.points.size()) + " points; missing rolls are 0"});
  }
  auto rollOf = [&](size_t keptAnchor) {
    // Rolls are indexed by the caller's anchors, so the curve's anchor is mapped back first. The
    // modulo serves a loop's last segment, whose end anchor is number 0 again.
    size_t src = curve.AnchorSource()[keptAnchor % anchorPts.size()];
    float r = src < anchors.rolls.size() ? anchors.rolls[src] : 0.0f;
    return std::isfinite(r) ? r : 0.0f;
  };

  // Targets only grow, so both positions move forward and no table is searched from its start
  // again for each vertex.
  size_t seg = 0, sub = 1;
  for (int k = 0; k < count; ++k) {
    // Only an open path reaches k == intervals. Using the total itself puts the last vertex
    // exactly on the curve's end, free of rounding in step * k.
    double target = (k == intervals) ? total : step * k;
    while (seg + 1 < segs.size() && target > tables[seg].s.back()) {
      ++seg;
      sub = 1;
    }
    const SegmentTable& tab = tables[seg];
    while (sub + 1 < tab.s.size() && target > tab.s[sub]) ++sub;
    double t = (k == intervals) ? 1.0 : SolveParameter(segs[seg], tab.t[sub - 1], tab.t[sub], tab.s[sub - 1], tab.s[sub], target);
    v.points[k] = Vec3(BezierCurve::Point(segs[seg], t));
    glm::dvec3 d = BezierCurve::Derivative(segs[seg], t);
    double dl = glm::length(d);
    v.tangents[k] = dl > 1e-9 ? Vec3(d / dl) : Vec3(0.0f);
    v.distances[k] = static_cast<float>(target);
    v.times[k] = static_cast<float>(target / total);
    if (useRolls) {
      double segLen = tab.s.back() - tab.s.front();
      // The share is taken by distance, not by curve parameter, so the bank changes at a steady
      // rate. In a segment from 4 to 8, target 5 gives 0.25, and rolls of 0 and 40 give 10.
      float f = segLen > 0.0 ? static_cast<float>((target - tab.s.front()) / segLen) : 0.0f;
      rolls[k] = LerpUnclamped(rollOf(seg), rollOf(seg + 1), std::clamp(f, 0.0f, 1.0f));
    }
  }
  v.length = static_cast<float>(total);

  // A zero derivative (a zero-length handle at an anchor) leaves the chord through the neighbours.
  for (int k = 0; k < count; ++k) {
    if (v.tangents[k] != Vec3(0.0f)) continue;
    // A loop wraps around to its neighbours; an open end uses itself and its single neighbour.
    int a = k > 0 ? k - 1 : (v.closed ? count - 1 : k);
    int b = k + 1 < count ? k + 1 : (v.closed ? 0 : k);
    v.tangents[k] = SafeNormalize(v.points[b] - v.points[a], kForward);
  }

  if (v.threeD) {
    RotationMinimisingFrames(v);
    if (useRolls) ApplyRolls(v, rolls);
  } else {
    PlanarFrames(v);
  }
  return v;
}

void PathSampler::PlanarFrames(PathVertices& v) {
  v.normals.resize(v.points.size());
  for (size_t i = 0; i < v.points.size(); ++i) {
    // Each normal comes straight from the path's up, independent of its neighbours. The fallback
    // covers a tangent parallel to up.
    v.normals[i] = SafeNormalize(glm::cross(v.up, v.tangents[i]), Perpendicular(v.tangents[i]));
  }
}

void PathSampler::RotationMinimisingFrames(PathVertices& v) {
  const size_t n = v.points.size();
  v.normals.resize(n);
  Vec3 first = glm::cross(v.up, v.tangents[0]);
  v.normals[0] = glm::length(first) > 1e-6f ? glm::normalize(first) : Perpendicular(v.tangents[0]);

  // Double reflection: reflect the frame across the bisector plane of the chord, then across the
  // plane that takes the reflected tangent onto the next tangent.
  auto transport = [](const Vec3& x0, const Vec3& t0, const Vec3& r0, const Vec3& x1, const Vec3& t1) {
    Vec3 v1 = x1 - x0;
    float c1 = glm::dot(v1, v1);
    Vec3 rL = r0, tL = t0;
    // Coincident points have no chord to reflect across, and dividing by c1 would blow up; the
    // frame passes on unreflected.
    if (c1 > 1e-12f) {
      rL = r0 - (2.0f / c1) * glm::dot(v1, r0) * v1;
      tL = t0 - (2.0f / c1) * glm::dot(v1, t0) * v1;
    }
    Vec3 v2 = t1 - tL;
    float c2 = glm::dot(v2, v2);
    Vec3 r1 = c2 > 1e-12f ? rL - (2.0f / c2) * glm::dot(v2, rL) * v2 : rL;
    r1 -= t1 * glm::dot(r1, t1);  // keep it exactly perpendicular despite rounding
    return SafeNormalize(r1, Perpendicular(t1));
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    v.normals[i + 1] = transport(v.points[i], v.tangents[i], v.normals[i], v.points[i + 1], v.tangents[i + 1]);
  }
  if (v.closed && n > 1) {
    // A closed loop generally comes back twisted; spread the mismatch evenly along the length so the
    // last vertex joins the first without a jump.
    Vec3 back = transport(v.points[n - 1], v.tangents[n - 1], v.normals[n - 1], v.points[0], v.tangents[0]);
    // `back` is the first vertex's normal as it arrives after a full lap, so this is the twist
    // still missing there.
    float mismatch = SignedAngle(back, v.normals[0], v.tangents[0]);
    for (size_t i = 1; i < n; ++i) {
      // With a mismatch of 90 degrees on a loop 12 long, the vertex at distance 6 turns by 45.
      // Vertex 0 stays fixed as the reference.
      float share = v.distances[i] / v.length;
      v.normals[i] = RotateAbout(v.normals[i], v.tangents[i], mismatch * share);
    }
  }
}

void PathSampler::ApplyRolls(PathVertices& v, const std::vector<float>& vertexRolls) {
  for (size_t i = 0; i < v.normals.size(); ++i) {
    // Turning about the tangent keeps the normal perpendicular to it. There must be one roll per
    // vertex, in degrees.
    v.normals[i] = glm::normalize(RotateAbout(v.normals[i], v.tangents[i], glm::radians(vertexRolls[i])));
  }
}

}  // namespace cw
