// Primitive shapes for content, each centred on the origin with outward normals and texture
// coordinates. Closed shapes (all but Plane) enclose their volume, so they can be sliced and fractured.
#pragma once

#include <memory>
#include <vector>

#include "engine/mesh/Mesh.h"

namespace cw {

class Primitives {
 public:
  static std::shared_ptr<Mesh> Box(Vec3 size = Vec3(1.0f));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // Along y; height is the whole length including both caps (at least 2 x radius).
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  // Base disc at y = -height / 2, apex at +height / 2.
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
  // Facing up (+y), size in x and z, divided into cells per side.
  static std::shared_ptr<Mesh> Plane(Vec2 size = Vec2(10.0f), int divisions = 10);
  // The profile (x = radius, y = height) turned about the y axis; list it from bottom to top, e.g.
  // starting and ending on the axis (radius 0) for a closed solid like a vase. Smooth normals.
  static std::shared_ptr<Mesh> Lathe(const std::vector<Vec2>& profile, int segments = 24);
};

}  // namespace cw
