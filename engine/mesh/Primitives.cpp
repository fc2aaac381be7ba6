/*
 * Builds meshes in code: vertices, normals, texture coordinates and one triangle list. The round
 * shapes share one route: a profile of radius and height, made by Arc, written out as points or
 * passed in by the caller, goes to Turn, which sweeps it about y and stitches the rings together.
 * Box and Plane fill their arrays directly. Corner order follows the right-hand rule, so faces
 * point outward, or up for Plane. Negative sizes count as positive, and counts that are too low
 * are raised to a workable minimum.
 */
#include "engine/mesh/Primitives.h"

#include <algorithm>
#include <cmath>

namespace cw {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A profile point of a turned shape: x = radius, y = height, with its normal in the same plane.
struct ProfilePoint {
  Vec2 p;
  Vec2 n;
};
using Section = std::vector<ProfilePoint>;

void Finish(Mesh& m) { m.RecalculateBounds(); }

// Turns each section about y. Sections are joined only within themselves, so a hard edge is two
// sections that share a point with different normals. Texture v runs along the whole profile.
std::shared_ptr<Mesh> Turn(const std::vector<Section>& sections, int segments) {
  segments = std::max(segments, 3);
  auto mesh = std::make_shared<Mesh>();
  float total = 0.0f;
  for (const auto& s : sections)
    for (size_t k = 1; k < s.size(); ++k) total += glm::length(s[k].p - s[k - 1].p);
  // A profile without length would make along / total divide zero by zero; with 1 here, v is
  // simply 0.
  if (total <= 0.0f) total = 1.0f;
  const uint32_t columns = static_cast<uint32_t>(segments) + 1;  // the seam column is doubled for uv
  std::vector<uint32_t> tris;
  float along = 0.0f;
  for (const auto& sec : sections) {
    // Indices count from the vertices stored so far, so a section's triangles use only its own
    // vertices and normals.
    const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
    for (size_t k = 0; k < sec.size(); ++k) {
      if (k > 0) along += glm::length(sec[k].p - sec[k - 1].p);
      const float r = std::fabs(sec[k].p.x);
      // One ring per profile point. With 24 segments it has 25 vertices: the last sits where the
      // first does but has u = 1 instead of 0, so the closing strip does not run the texture
      // backwards.
      for (uint32_t s = 0; s < columns; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        mesh->vertices.emplace_back(r * c, sec[k].p.y, r * sn);
        mesh->normals.push_back(SafeNormalize(Vec3(sec[k].n.x * c, sec[k].n.y, sec[k].n.x * sn), kUp));
        mesh->uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments), along / total);
      }
    }
    for (size_t k = 0; k + 1 < sec.size(); ++k) {
      // On the axis a whole ring collapses to one spot, so one triangle of each quad would have no
      // area and is left out. The test is for exactly zero; a radius that is merely tiny still
      // gets both triangles.
      const bool lowPole = std::fabs(sec[k].p.x) == 0.0f;
      const bool highPole = std::fabs(sec[k + 1].p.x) == 0.0f;
      for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // a and b are neighbours on one ring, d and c the same pair on the next. With base 0, 25
        // columns, k = 1 and s = 3 they are a = 28, b = 29, d = 53, c = 54.
        const uint32_t a = base + static_cast<uint32_t>(k) * columns + s, b = a + 1;
        const uint32_t d = a + columns, c = d + 1;
        // Profile running up with the radius outside gives outward faces for (a, d, b), (b, d, c).
        if (!lowPole) tris.insert(tris.end(), {a, d, b});
        if (!highPole) tris.insert(tris.end(), {b, d, c});
      }
    }
  }
  mesh->SetTriangles(std::move(tris));
  Finish(*mesh);
  return mesh;
}

// Gives steps + 1 points with both ends included, each with its unit radial normal. Angles start
// at the radius axis: -90 is the bottom, 0 the widest point, 90 the top, so a rising angle lists
// the profile in the order Turn expects.
Section Arc(Vec2 centre, float radius, float fromDeg, float toDeg, int steps) {
  Section s;
  steps = std::max(steps, 1);
  for (int i = 0; i <= steps; ++i) {
    float a = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / static_cast<float>(steps)) * kPi / 180.0f;
    Vec2 n(std::cos(a), std::sin(a));
    Vec2 p = centre + n * radius;
    if (i == 0 && fromDeg == -90.0f) p.x = 0.0f;  // exactly on the axis, so the pole is detected
    if (i == steps && toDeg == 90.0f) p.x = 0.0f;
    s.push_back({p, n});
  }
  return s;
}

}  // namespace

// Faces do not share corners: each brings its own four, 24 vertices in all, because a vertex can
// hold only one normal.
std::shared_ptr<Mesh> Primitives::Box(Vec3 size) {
  auto mesh = std::make_shared<Mesh>();
  const Vec3 h = glm::abs(size) * 0.5f;
  struct Face {
    Vec3 n, u, v;  // u to the right and v up as seen from the front, so u x v = -n
  };
  const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                         {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  std::vector<uint32_t> tris;
  for (const Face& f : faces) {
    const uint32_t b = static_cast<uint32_t>(mesh->vertices.size());
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vec2& c : corners) {
      Vec3 p = f.n + f.u * (c.x * 2.0f - 1.0f) + f.v * (c.y * 2.0f - 1.0f);
      // The components of p are -1 or 1, so the half size scales them into place: size (2, 4, 6)
      // puts corners at x = -1 or 1, y = -2 or 2, z = -3 or 3.
      mesh->vertices.push_back(p * h);
      mesh->normals.push_back(f.n);
      mesh->uv.push_back(c);
    }
    tris.insert(tris.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
  }
  mesh->SetTriangles(std::move(tris));
  Finish(*mesh);
  return mesh;
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
  return Turn({Arc({0, 0}, std::fabs(radius), -90.0f, 90.0f, std::max(rings, 2))}, segments);
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
  radius = std::fabs(radius);
  // Length of the straight wall above and below the middle: radius 0.5 and height 2 give 0.5. A
  // height below twice the radius gives 0, which leaves a sphere.
  const float half = std::max(std::fabs(height) * 0.5f - radius, 0.0f);
  Section s = Arc({0, -half}, radius, -90.0f, 0.0f, std::max(rings / 2, 1));
  Section top = Arc({0, half}, radius, 0.0f, 90.0f, std::max(rings / 2, 1));
  // Both arcs form one section, so the strip between them becomes the wall. The normals on either
  // side of it are horizontal, which keeps the shading smooth across the joins.
  s.insert(s.end(), top.begin(), top.end());
  return Turn({s}, segments);
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
  const float r = std::fabs(radius), h = std::fabs(height) * 0.5f;
  return Turn({{{{0, -h}, {0, -1}}, {{r, -h}, {0, -1}}},
               {{{r, -h}, {1, 0}}, {{r, h}, {1, 0}}},
               {{{r, h}, {0, 1}}, {{0, h}, {0, 1}}}},
              segments);
}

std::shared_ptr<Mesh> Primitives::Cone(float radius, float height, int segments) {
  const float r = std::fabs(radius), h = std::fabs(height) * 0.5f;
  // The slope runs from (r, -h) to (0, h), so its outward normal is (2h, r) made unit: radius 0.5
  // and height 1 give (1, 0.5), about (0.89, 0.45).
  const Vec2 side(SafeNormalize(Vec3(2.0f * h, r, 0.0f), kRight));
  return Turn({{{{0, -h}, {0, -1}}, {{r, -h}, {0, -1}}}, {{{r, -h}, side}, {{0, h}, side}}}, segments);
}

std::shared_ptr<Mesh> Primitives::Plane(Vec2 size, int divisions) {
  auto mesh = std::make_shared<Mesh>();
  divisions = std::max(divisions, 1);
  const Vec2 s = glm::abs(size);
  const uint32_t row = static_cast<uint32_t>(divisions) + 1;
  for (int j = 0; j <= divisions; ++j) {
    for (int i = 0; i <= divisions; ++i) {
      Vec2 t(static_cast<float>(i) / divisions, static_cast<float>(j) / divisions);
      mesh->vertices.emplace_back((t.x - 0.5f) * s.x, 0.0f, (t.y - 0.5f) * s.y);
      mesh->normals.push_back(kUp);
      mesh->uv.push_back(t);
    }
  }
  std::vector<uint32_t> tris;
  for (uint32_t j = 0; j < static_cast<uint32_t>(divisions); ++j) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(divisions); ++i) {
      // a to b runs along x and a to d along z; the order a, c, b and a, d, c makes both triangles
      // face +y.
      uint32_t a = j * row + i, b = a + 1, d = a + row, c = d + 1;
      tris.insert(tris.end(), {a, c, b, a, d, c});
    }
  }
  mesh->SetTriangles(std::move(tris));
  Finish(*mesh);
  return mesh;
}

std::shared_ptr<Mesh> Primitives::Lathe(const std::vector<Vec2>& profile, int segments) {
  if (profile.size() < 2) {
    auto empty = std::make_shared<Mesh>();
    empty->SetTriangles({});
    return empty;
  }
  Section s;
  for (size_t k = 0; k < profile.size(); ++k) {
    // Smooth normal: the mean of the outward normals (t.y, -t.x) of the two neighbouring edges.
    Vec2 n(0.0f);
    // An end point has one neighbouring edge and takes that normal alone. Repeated points give a
    // zero edge, which adds nothing to the sum.
    if (k > 0) {
      Vec2 t = profile[k] - profile[k - 1];
      n += Vec2(SafeNormalize(Vec3(t.y, -t.x, 0.0f), Vec3(0.0f)));
    }
    if (k + 1 < profile.size()) {
      Vec2 t = profile[k + 1] - profile[k];
      n += Vec2(SafeNormalize(Vec3(t.y, -t.x, 0.0f), Vec3(0.0f)));
    }
    s.push_back({Vec2(std::fabs(profile[k].x), profile[k].y), Vec2(SafeNormalize(Vec3(n, 0.0f), kRight))});
  }
  return Turn({s}, segments);
}

}  // namespace cw
