// Geometry checks shared by the mesh tests.
#pragma once

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"

namespace cw::test {

// Number of directed edges without a matching reverse edge, comparing positions (so seams with
// doubled vertices still count as joined). Zero means the surface is closed and consistently wound.
inline int OpenEdges(const std::vector<Vec3>& v, const std::vector<uint32_t>& tris) {
  using Key = std::tuple<long, long, long>;
  auto key = [&](uint32_t i) {
    return Key{std::lround(v[i].x * 1e4), std::lround(v[i].y * 1e4), std::lround(v[i].z * 1e4)};
  };
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      Key a = key(tris[t + e]), b = key(tris[t + (e + 1) % 3]);
      if (a == b) continue;
      edges[{a, b}] += 1;
    }
  }
  int open = 0;
  for (const auto& [k, n] : edges) {
    auto it = edges.find({k.second, k.first});
    int back = it == edges.end() ? 0 : it->second;
    if (back < n) open += n - back;
  }
  return open;
}

inline double Volume(const std::vector<Vec3>& v, const std::vector<uint32_t>& tris) {
  double s = 0;
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    glm::dvec3 a(v[tris[t]]), b(v[tris[t + 1]]), c(v[tris[t + 2]]);
    s += glm::dot(a, glm::cross(b, c));
  }
  return s / 6.0;
}

}  // namespace cw::test
