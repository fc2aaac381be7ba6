/*
 * Answers path queries in world space, sampling paths only when a query needs them. Queries that
 * depend on the pose start with Sync, which has LocalPath rebuild after an edit and then refreshes
 * the cached matrices if the owner's transform version moved on. After that, `rigid` decides
 * whether the local path answers, with its results moved to world space, or the separately sampled
 * world path does.
 */
#include "engine/path/PathHolder.h"

#include <cmath>

#include "engine/core/ContentErrors.h"
#include "engine/scene/SceneObject.h"

namespace cw {

CW_REGISTER_COMPONENT(PathHolder)

namespace {

// The columns must be unit length and mutually perpendicular within 1e-4. A mirror such as scale
// (-1, 1, 1) passes those tests, so the determinant must be positive too: a quaternion cannot hold
// a reflection.
bool IsRigid(const Mat4& m) {
  Vec3 x(m[0]), y(m[1]), z(m[2]);
  auto unit = [](const Vec3& v) { return std::fabs(glm::dot(v, v) - 1.0f) < 1e-4f; };
  return unit(x) && unit(y) && unit(z) && std::fabs(glm::dot(x, y)) < 1e-4f && std::fabs(glm::dot(y, z)) < 1e-4f &&
         std::fabs(glm::dot(x, z)) < 1e-4f && glm::determinant(Mat3(m)) > 0.0f;
}

}  // namespace

PathAnchors PathHolder::Anchors() const {
  PathAnchors a;
  a.points = points;
  a.handlesIn = handlesIn;
  a.handlesOut = handlesOut;
  a.closed = closed;
  a.space = space;
  a.up = up;
  a.rolls = rolls;
  a.spacing = spacing;
  a.smoothness = smoothness;
  return a;
}

void PathHolder::SetAnchors(const PathAnchors& a) {
  points = a.points;
  handlesIn = a.handlesIn;
  handlesOut = a.handlesOut;
  closed = a.closed;
  space = a.space;
  up = a.up;
  rolls = a.rolls;
  spacing = a.spacing;
  smoothness = a.smoothness;
  MarkChanged();
}

std::string PathHolder::Where() const {
  std::string path;
  for (const SceneObject* o = Owner(); o; o = o->Parent()) path = path.empty() ? o->name : o->name + "/" + path;
  return path.empty() ? "PathHolder" : path;
}

const Path& PathHolder::LocalPath() {
  if (!localPath) {
    std::vector<PathProblem> problems;
    localPath = Path::Build(Anchors(), &problems);
    // The holder does not know its content file; the object's path in the scene names the place.
    for (const auto& p : problems) ContentErrors::Report(Where(), "PathHolder." + p.field, p.message);
    // The world path was sampled from the old anchors. Without this reset, Sync would keep it
    // while the object stands still.
    worldPath.reset();
    poseVersion = 0;
  }
  return *localPath;
}

void PathHolder::Sync() {
  LocalPath();
  if (!Owner()) return;  // not attached: the identity pose it started with
  const Transform& t = Owner()->transform;
  // An unchanged version is not enough under a non-rigid pose: after an edit the world path is
  // gone and must be sampled again.
  if (poseVersion == t.Version() && (rigid || worldPath)) return;
  poseVersion = t.Version();
  toWorld = t.LocalToWorld();
  rigid = IsRigid(toWorld);
  if (rigid) {
    toLocal = glm::inverse(toWorld);
    rotation = glm::normalize(glm::quat_cast(Mat3(toWorld)));
    worldPath.reset();
  } else {
    // Scale changes distances, so the vertices are spaced anew: at scale 2, a path 10 long with
    // spacing 1 gets 20 intervals. Problems are not collected here, as LocalPath has already
    // reported them.
    worldPath = Path::Build(Anchors(), toWorld);
  }
}

float PathHolder::Length() {
  Sync();
  return rigid ? localPath->Length() : worldPath->Length();
}

Vec3 PathHolder::PointAtDistance(float distance, EndOfPath rule) {
  Sync();
  if (!rigid) return worldPath->PointAtDistance(distance, rule);
  return Vec3(toWorld * Vec4(localPath->PointAtDistance(distance, rule), 1.0f));
}

Quat PathHolder::RotationAtDistance(float distance, EndOfPath rule) {
  Sync();
  if (!rigid) return worldPath->RotationAtDistance(distance, rule);
  return glm::normalize(rotation * localPath->RotationAtDistance(distance, rule));
}

float PathHolder::ClosestDistance(Vec3 worldPoint) {
  Sync();
  if (!rigid) return worldPath->ClosestDistance(worldPoint);
  // A rigid move keeps lengths, so the distance found in local space is also the world distance.
  return localPath->ClosestDistance(Vec3(toLocal * Vec4(worldPoint, 1.0f)));
}

int PathHolder::VertexCount() {
  Sync();
  return rigid ? localPath->VertexCount() : worldPath->VertexCount();
}

Vec3 PathHolder::Point(int i) {
  Sync();
  if (!rigid) return worldPath->Point(i);
  // Answered before the transform, which would add the object's translation to the zero.
  if (i < 0 || i >= localPath->VertexCount()) return Vec3(0.0f);
  return Vec3(toWorld * Vec4(localPath->Point(i), 1.0f));
}

Vec3 PathHolder::Tangent(int i) {
  Sync();
  return rigid ? rotation * localPath->Tangent(i) : worldPath->Tangent(i);
}

Vec3 PathHolder::Normal(int i) {
  Sync();
  return rigid ? rotation * localPath->Normal(i) : worldPath->Normal(i);
}

float PathHolder::Time(int i) {
  Sync();
  return rigid ? localPath->Time(i) : worldPath->Time(i);
}

float PathHolder::Distance(int i) {
  Sync();
  return rigid ? localPath->Distance(i) : worldPath->Distance(i);
}

// Being closed or 3D does not depend on the pose, so Sync is not needed.
bool PathHolder::IsClosed() { return LocalPath().IsClosed(); }

bool PathHolder::Is3D() { return LocalPath().Is3D(); }

Vec3 PathHolder::Up() {
  Sync();
  return rigid ? rotation * localPath->Up() : worldPath->Up();
}

}  // namespace cw
