// A chain of cubic Bezier segments, in double precision, with arc-length measurement. Built from
// PathAnchors (automatic or explicit handles); Path samples it into evenly spaced vertices.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Math.h"
#include "engine/path/PathAnchors.h"

namespace cw {

class BezierCurve {
 public:
  struct Segment {
    glm::dvec3 p0, p1, p2, p3;
  };

  // Control points for every segment (the last anchor joins the first when closed). Anchors that are
  // not finite are dropped and reported; a planar curve is flattened onto y = 0.
  static BezierCurve FromAnchors(const PathAnchors& anchors, std::vector<PathProblem>* problems);

  // Every control point moved by an affine transform; Bezier curves map exactly under such a transform.
  BezierCurve Transformed(const Mat4& m) const;

  const std::vector<Segment>& Segments() const { return segments; }
  const std::vector<glm::dvec3>& Anchors() const { return anchorPoints; }
  // Index in PathAnchors::points of each kept anchor (segment i starts at anchor i).
  const std::vector<size_t>& AnchorSource() const { return anchorSource; }

  static glm::dvec3 Point(const Segment& s, double t);
  static glm::dvec3 Derivative(const Segment& s, double t);
  // Arc length of a segment between parameters a and b (Gauss-Legendre quadrature).
  static double ArcLength(const Segment& s, double a, double b);

 private:
  std::vector<Segment> segments;
  std::vector<glm::dvec3> anchorPoints;
  std::vector<size_t> anchorSource;
};

}  // namespace cw
