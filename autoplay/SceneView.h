// What the autoplay sees of the scene each frame, as a player would: the runner on his path and how far
// he has come, the hand, the items ahead with their roles and since when each has been in the camera's
// view. Positions are read live from the scene objects; distances along the track come from the
// runner's own path holder.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "autoplay/ItemRoles.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Ref.h"

class PlayerScript;
class InputController;

namespace cw {
class PathHolder;
class SceneObject;
}  // namespace cw

namespace cw::autoplay {

struct SeenItem {
  SceneObject* object = nullptr;  // valid for this frame only
  ItemRole role = ItemRole::None;
  float ahead = 0.0f;             // distance along the path from the runner to the item
  double firstSeen = -1.0;        // unscaled seconds; below 0 while never in view
};

class SceneView {
 public:
  // Reads the scene at unscaled time `now`. False when there is no runner with a hand and a path.
  bool Update(double now);

  PlayerScript* Runner() const { return runner_; }
  InputController* Hand() const { return hand_; }
  PathHolder* Path() const { return path_; }
  // The items of the level, nearest first, with those behind the runner last.
  const std::vector<SeenItem>& Items() const { return items_; }

  // A world point in the frame the hand moves in (x right, z forward of the runner).
  Vec3 ToHandFrame(Vec3 world) const;
  Vec3 DirectionToHandFrame(Vec3 worldDirection) const;
  // How far along the path a world point lies from the runner, and how far it is from the path's middle.
  float AheadOf(Vec3 world) const;
  float OffPath(Vec3 world) const;
  // The same two for a point whose distance along the path (Path()->ClosestDistance) is known.
  float AheadAt(float pathDistance) const;
  // `pathPoint` (when given) receives the path's middle at that distance.
  float OffPathAt(Vec3 world, float pathDistance, Vec3* pathPoint = nullptr) const;

  // Whether a world point is in the camera's view now (on screen, in front, within the layer's draw
  // distance).
  bool InView(Vec3 world, int layer) const;
  // When the item with this identity first came into view in this level; below 0 while never.
  double FirstSeen(int32_t id) const;

  double Now() const { return now_; }

 private:
  void ReadItems();
  // Whether an item is in view: its own place or any of a sample of its bodies.
  bool SeenNow(const SceneObject& item);

  // The bodies of an item not seen yet that are looked at, kept while they last: walking a wall's tree
  // (or the end platform's 800 bricks) for them every frame cost more than the rest of the frame.
  struct ViewSamples {
    std::vector<Ref<SceneObject>> objects;
    bool taken = false;
  };

  // Where an item lies along the path, kept while neither it nor the path has moved: items stand
  // still until they are struck, and finding each one's place on the path every frame cost more than
  // the rest of the reading.
  struct ItemPlace {
    uint64_t itemVersion = 0, pathVersion = 0, pathRevision = 0;
    int32_t path = 0;
    float along = 0.0f;
  };
  float AlongOf(const SceneObject& item);

  PlayerScript* runner_ = nullptr;
  InputController* hand_ = nullptr;
  PathHolder* path_ = nullptr;
  Camera* camera_ = nullptr;
  SceneObject* frame_ = nullptr;
  int32_t runnerId_ = 0;
  double now_ = 0.0;
  std::vector<SeenItem> items_;
  std::unordered_map<int32_t, double> firstSeen_;
  std::unordered_map<int32_t, ViewSamples> samples_;
  std::unordered_map<int32_t, ItemPlace> places_;
  bool haveScreen_ = false;
  Camera::ScreenMapping screen_;  // the camera's, read once a frame
};

}  // namespace cw::autoplay
