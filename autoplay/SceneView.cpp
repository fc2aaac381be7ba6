#include "autoplay/SceneView.h"

#include <algorithm>
#include <cmath>

#include "engine/path/PathHolder.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/CameraManager.h"
#include "game/GameManager.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"

namespace cw::autoplay {

namespace {
// Parts of an item looked at to decide whether it is in view: its root and a few of its bodies, taken
// again when one of them has gone. Nothing else adds bodies to an item before it is seen: its pieces
// come loose (or a vase's shards appear) only once the hand has struck it.
constexpr size_t kViewSamples = 12;
}  // namespace

bool SceneView::Update(double now) {
  now_ = now;
  items_.clear();
  GameManager* gm = GameManager::instance;
  runner_ = gm ? gm->playerScript.Get() : nullptr;
  hand_ = runner_ ? runner_->inputController.Get() : nullptr;
  path_ = runner_ ? runner_->myPath.Get() : nullptr;
  camera_ = gm && gm->cameraManager ? gm->cameraManager->TheCam() : nullptr;
  if (!camera_) camera_ = Camera::Main();
  frame_ = hand_ ? hand_->Owner()->Parent() : nullptr;
  if (!runner_ || !hand_ || !frame_) return false;
  // A new runner is a new level: what was seen before belongs to the old one.
  if (runner_->InstanceId() != runnerId_) {
    runnerId_ = runner_->InstanceId();
    firstSeen_.clear();
    samples_.clear();
    places_.clear();
  }
  haveScreen_ = camera_ != nullptr;
  if (camera_) screen_ = camera_->MappingTo(Screen::Width(), Screen::Height());
  if (path_) ReadItems();
  return path_ != nullptr;
}

void SceneView::ReadItems() {
  GameManager* gm = GameManager::instance;
  for (SceneObject* child : gm->Owner()->Children()) {
    if (child->IsDestroying() || !child->ActiveInHierarchy()) continue;
    const ItemRole role = RoleOf(*child);
    if (role == ItemRole::None) continue;
    SeenItem item;
    item.object = child;
    item.role = role;
    item.ahead = AheadAt(AlongOf(*child));
    const int32_t id = child->InstanceId();
    auto it = firstSeen_.find(id);
    // Only an item not seen yet is looked for on screen: walking a wall's bodies every frame cost more
    // than the rest of the frame.
    if (it == firstSeen_.end() && SeenNow(*child)) {
      it = firstSeen_.emplace(id, now_).first;
      samples_.erase(id);
    }
    item.firstSeen = it == firstSeen_.end() ? -1.0 : it->second;
    items_.push_back(item);
  }
  std::stable_sort(items_.begin(), items_.end(), [](const SeenItem& a, const SeenItem& b) {
    const bool aBehind = a.ahead < -20.0f, bBehind = b.ahead < -20.0f;
    if (aBehind != bBehind) return bBehind;
    return a.ahead < b.ahead;
  });
}

float SceneView::AlongOf(const SceneObject& item) {
  if (!path_->Owner()) return path_->ClosestDistance(item.transform.Position());
  const Transform& pathPose = path_->Owner()->transform;
  ItemPlace& place = places_[item.InstanceId()];
  if (place.itemVersion != item.transform.Version() || place.path != path_->InstanceId() ||
      place.pathVersion != pathPose.Version() || place.pathRevision != path_->Revision()) {
    place = {item.transform.Version(), pathPose.Version(), path_->Revision(), path_->InstanceId(),
             path_->ClosestDistance(item.transform.Position())};
  }
  return place.along;
}

bool SceneView::SeenNow(const SceneObject& item) {
  if (InView(item.transform.Position(), item.layer)) return true;
  ViewSamples& samples = samples_[item.InstanceId()];
  bool fresh = samples.taken;
  for (size_t i = 0; fresh && i < samples.objects.size(); ++i) fresh = !samples.objects[i].IsGone();
  if (!fresh) {
    samples.objects.clear();
    samples.taken = true;
    const auto bodies = item.GetComponentsInChildren<RigidBody>();
    const size_t step = std::max<size_t>(1, bodies.size() / kViewSamples);
    for (size_t i = 0; i < bodies.size(); i += step) samples.objects.emplace_back(bodies[i]->Owner());
  }
  for (const Ref<SceneObject>& ref : samples.objects) {
    const SceneObject* o = ref.Get();
    if (o && InView(o->transform.Position(), o->layer)) return true;
  }
  return false;
}

Vec3 SceneView::ToHandFrame(Vec3 world) const { return frame_->transform.InverseTransformPoint(world); }

Vec3 SceneView::DirectionToHandFrame(Vec3 worldDirection) const {
  return frame_->transform.InverseTransformDirection(worldDirection);
}

float SceneView::AheadOf(Vec3 world) const {
  return path_->ClosestDistance(world) - runner_->distanceTravelled;
}

float SceneView::OffPath(Vec3 world) const { return OffPathAt(world, path_->ClosestDistance(world)); }

float SceneView::AheadAt(float pathDistance) const { return pathDistance - runner_->distanceTravelled; }

float SceneView::OffPathAt(Vec3 world, float pathDistance, Vec3* pathPoint) const {
  const float d = pathDistance;
  const Vec3 p = path_->PointAtDistance(d, EndOfPath::Stop);
  if (pathPoint) *pathPoint = p;
  const Vec3 right = path_->RotationAtDistance(d, EndOfPath::Stop) * kRight;
  const Vec3 off = world - p;
  return off.x * right.x + off.z * right.z;
}

bool SceneView::InView(Vec3 world, int layer) const {
  if (!camera_ || !haveScreen_) return false;
  const int w = screen_.widthPx, h = screen_.heightPx;
  const Vec3 s = screen_.WorldToScreenPoint(world);
  if (s.z <= camera_->nearClip || s.z > camera_->CullDistanceForLayer(layer)) return false;
  return s.x >= 0.0f && s.x <= static_cast<float>(w) && s.y >= 0.0f && s.y <= static_cast<float>(h);
}

double SceneView::FirstSeen(int32_t id) const {
  const auto it = firstSeen_.find(id);
  return it == firstSeen_.end() ? -1.0 : it->second;
}

}  // namespace cw::autoplay
