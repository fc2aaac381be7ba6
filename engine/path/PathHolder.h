// The component that carries a path in content (on track templates and the end platform's vase
// track) and answers the game's path queries in world space, following its object's transform.
//
// Content fields: points, handlesIn, handlesOut, closed, space ("Planar" or "ThreeD"), up, rolls,
// spacing, smoothness (see PathAnchors). Code that edits the fields directly calls MarkChanged().
#pragma once

#include <cstdint>
#include <optional>

#include "engine/path/Path.h"
#include "engine/path/PathAnchors.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class PathHolder : public Component {
  CW_COMPONENT(PathHolder)

 public:
  std::vector<Vec3> points;
  std::vector<Vec3> handlesIn;
  std::vector<Vec3> handlesOut;
  bool closed = false;
  PathSpace space = PathSpace::Planar;
  Vec3 up = kUp;
  std::vector<float> rolls;
  float spacing = 1.0f;
  float smoothness = 0.3f;

  PathAnchors Anchors() const;
  void SetAnchors(const PathAnchors& anchors);
  // The fields were edited: the path is rebuilt on the next query.
  void MarkChanged() {
    localPath.reset();
    ++revision;
  }
  // Changes whenever the path's shape may have (MarkChanged); its pose is the owner's transform's.
  uint64_t Revision() const { return revision; }

  // World-space queries (distances in world units).
  float Length();
  Vec3 PointAtDistance(float distance, EndOfPath rule = EndOfPath::Loop);
  Quat RotationAtDistance(float distance, EndOfPath rule = EndOfPath::Loop);
  float ClosestDistance(Vec3 worldPoint);
  int VertexCount();
  Vec3 Point(int i);
  Vec3 Tangent(int i);
  Vec3 Normal(int i);
  float Time(int i);
  float Distance(int i);
  bool IsClosed();
  bool Is3D();
  Vec3 Up();

  // The path in the holder's own space.
  const Path& LocalPath();

  static void Reflect(TypeBuilder<PathHolder>& t) {
    t.Field("points", &PathHolder::points)
        .Field("handlesIn", &PathHolder::handlesIn)
        .Field("handlesOut", &PathHolder::handlesOut)
        .Field("closed", &PathHolder::closed)
        .Field("space", &PathHolder::space)
        .Field("up", &PathHolder::up)
        .Field("rolls", &PathHolder::rolls)
        .Field("spacing", &PathHolder::spacing)
        .Field("smoothness", &PathHolder::smoothness);
  }

 private:
  // Brings the cached pose up to date with the owner's transform.
  void Sync();
  std::string Where() const;

  std::optional<Path> localPath;
  // Under a rigid transform (rotation and translation only) the local path answers every query, with
  // points and directions moved on the way out; any scale or shear gets a path sampled in world space.
  std::optional<Path> worldPath;
  uint64_t poseVersion = 0;
  uint64_t revision = 0;
  bool rigid = true;
  Mat4 toWorld{1.0f};
  Mat4 toLocal{1.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace cw

CW_ENUM(cw::PathSpace, "Planar", "ThreeD")
// The end-of-path rule, for components that store one (the runner's `end`).
CW_ENUM(cw::EndOfPath, "Loop", "Reverse", "Stop")
