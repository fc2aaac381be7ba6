#include "engine/physics/colliders/MeshCollider.h"

#include <btBulletCollisionCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/colliders/HullShape.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {
// Hulls with more points than this are reduced to their true corners first (support queries are linear
// in the point count).
constexpr size_t kHullReduceAbove = 48;
constexpr size_t kCoarseCorners = 26;
// Farther from the origin than this, a point is no place in a level: the collision tree quantises
// its bounds and crashes on such extents, so the mesh gets no shape (and a warning) instead.
constexpr float kMaxExtent = 1.0e5f;

// The corners farthest out along the 26 directions of a cube's faces, edges and corners, each once (the
// first of equal ones along a direction). One pass over the points keeps all 26 leaders at once: a
// fracture piece's hull is found while the level starts, and 26 passes were most of that work.
std::vector<Vec3> OuterCorners(const std::vector<Vec3>& corners) {
  std::array<Vec3, 26> dirs;
  size_t n = 0;
  for (int x = -1; x <= 1; ++x) {
    for (int y = -1; y <= 1; ++y) {
      for (int z = -1; z <= 1; ++z) {
        if (x != 0 || y != 0 || z != 0) dirs[n++] = Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
      }
    }
  }
  std::array<size_t, 26> best{};
  std::array<float, 26> most;
  for (size_t k = 0; k < dirs.size(); ++k) most[k] = glm::dot(corners[0], dirs[k]);
  for (size_t i = 1; i < corners.size(); ++i) {
    for (size_t k = 0; k < dirs.size(); ++k) {
      const float d = glm::dot(corners[i], dirs[k]);
      if (d > most[k]) most[k] = d, best[k] = i;
    }
  }
  std::vector<Vec3> kept;
  for (size_t k = 0; k < dirs.size(); ++k) {
    if (std::find(kept.begin(), kept.end(), corners[best[k]]) == kept.end()) kept.push_back(corners[best[k]]);
  }
  return kept;
}

bool WithinWorld(const std::vector<Vec3>& points, Vec3 scale) {
  for (Vec3 v : points) {
    const Vec3 p = v * scale;
    if (!(std::fabs(p.x) <= kMaxExtent && std::fabs(p.y) <= kMaxExtent && std::fabs(p.z) <= kMaxExtent)) return false;
  }
  return true;
}
}  // namespace

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Base<Collider>()
      .Field("convex", &MeshCollider::convex)
      .Field("sharedMesh", &MeshCollider::sharedMesh)
      .Field("coarseHull", &MeshCollider::coarseHull);
}

void MeshCollider::OnEnable() {
  if (auto* holder = Owner()->GetComponent<MeshHolder>(); holder && holder->sharedMesh) sharedMesh = holder->sharedMesh;
  Collider::OnEnable();
}

void MeshCollider::PrepareHull() {
  if (sharedMesh && !sharedMesh->vertices.empty()) Hull();
}

const std::vector<Vec3>& MeshCollider::Hull() {
  const Mesh& mesh = *sharedMesh;
  if (hullMesh_.lock() != sharedMesh || hullVersion_ != mesh.Version() || coarseHullBuilt_ != coarseHull) {
    hull_.clear();
    if (coarseHull && mesh.vertices.size() > kCoarseCorners) {
      // The point farthest out along a direction is always a corner of the hull, so the coarse corners
      // come straight from the mesh's points, without the (far dearer) hull search.
      hull_ = OuterCorners(mesh.vertices);
    } else if (mesh.vertices.size() > kHullReduceAbove) {
      btConvexHullComputer computer;
      computer.compute(&mesh.vertices[0].x, sizeof(Vec3), static_cast<int>(mesh.vertices.size()), 0, 0);
      for (int i = 0; i < computer.vertices.size(); ++i) hull_.push_back(FromBt(computer.vertices[i]));
    } else {
      hull_ = mesh.vertices;
    }
    hullMesh_ = sharedMesh;
    hullVersion_ = mesh.Version();
    coarseHullBuilt_ = coarseHull;
  }
  return hull_;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vec3 scale, bool dynamic) {
  triangles_.reset();
  if (!sharedMesh || sharedMesh->vertices.empty()) return nullptr;
  const Mesh& mesh = *sharedMesh;
  if (!WithinWorld(mesh.vertices, scale)) {
    Log::Warning("physics", "the mesh collider of \"" + Owner()->name + "\" has points more than " +
                                std::to_string(static_cast<int>(kMaxExtent)) + " units out; it gets no collision shape");
    return nullptr;
  }
  if (dynamic || convex) {
    Hull();
    if (hull_.empty()) return nullptr;
    auto hull = std::make_unique<HullShape>();
    for (Vec3 p : hull_) hull->addPoint(ToBt(p * scale), false);
    hull->recalcLocalAabb();
    hull->setMargin(kHullMargin);
    hull->TakePoints();
    return hull;
  }
  // Concave: every triangle list, skipping triangles with indices out of range.
  points_.clear();
  indices_.clear();
  for (Vec3 v : mesh.vertices) {
    Vec3 p = v * scale;
    points_.insert(points_.end(), {p.x, p.y, p.z});
  }
  const uint32_t count = static_cast<uint32_t>(mesh.vertices.size());
  for (const auto& list : mesh.submeshes) {
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      if (list[t] >= count || list[t + 1] >= count || list[t + 2] >= count) continue;
      indices_.insert(indices_.end(), {static_cast<int>(list[t]), static_cast<int>(list[t + 1]), static_cast<int>(list[t + 2])});
    }
  }
  if (indices_.empty()) return nullptr;
  triangles_ = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices_.size() / 3), indices_.data(),
                                                            3 * static_cast<int>(sizeof(int)), static_cast<int>(count),
                                                            points_.data(), 3 * static_cast<int>(sizeof(float)));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
  shape->setMargin(0.0f);
  return shape;
}

bool MeshCollider::ShapeChanged() {
  const Mesh* m = sharedMesh.get();
  const uint64_t v = m ? m->Version() : 0;
  const bool changed = m != builtMesh_ || v != builtVersion_ || convex != builtConvex_ || coarseHull != builtCoarseHull_;
  builtCoarseHull_ = coarseHull;
  builtMesh_ = m;
  builtVersion_ = v;
  builtConvex_ = convex;
  return changed;
}

CW_REGISTER_COMPONENT(MeshCollider)

}  // namespace cw
