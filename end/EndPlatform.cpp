#include "end/EndPlatform.h"

#include <algorithm>

#include "end/EndVase.h"
#include "end/MultiplierBlock.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/Physics.h"
#include "engine/scene/EventChannel.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "events/GameEvents.h"
#include "track/RoadMeshCreator.h"

CW_REGISTER_COMPONENT(EndPlatform)

namespace {

constexpr int kBlockCount = 91;  // x1.0 .. x10.0 inclusive
constexpr float kFirstBlockZ = 241.0f;
constexpr float kBlockSpacing = 13.22f;
constexpr float kFirstMultiplier = 1.0f;
constexpr float kMultiplierStep = 0.1f;

constexpr int kMaximumAttempts = 1000;
constexpr float kStartDistance = 30.0f;
constexpr float kEndMargin = 40.0f;
constexpr float kSideLimit = 8.0f;
constexpr float kRowStep = 5.5f;
constexpr float kSideStep = 2.0f;
constexpr float kRowClearance = 3.0f;
const cw::Vec3 kParkedVasePosition{0.0f, 100.0f, 0.0f};  // where a fresh copy waits, far above the platform

// A vase stands on the path at `distance`, `side` units along the path's sideways direction, upright.
void PlaceVase(cw::SceneObject& vase, cw::PathHolder& path, float distance, cw::Vec3 point, float side) {
  cw::Transform& t = vase.transform;
  t.SetRotation(path.RotationAtDistance(distance, cw::EndOfPath::Loop));
  t.SetPosition(point);
  t.SetPosition(t.Position() + side * cw::SafeNormalize(t.Right(), cw::kRight));
  cw::Vec3 euler = t.Euler();
  t.SetEuler({euler.x, euler.y, 0.0f});
}

}  // namespace

void EndPlatform::Reflect(cw::TypeBuilder<EndPlatform>& t) {
  t.Field("trackVases", &EndPlatform::trackVases)
      .Field("vasePrefab", &EndPlatform::vasePrefab)
      .Field("vaseCollisionMask", &EndPlatform::vaseCollisionMask)
      .Field("vaseBufferRadius", &EndPlatform::vaseBufferRadius)
      .Field("vaseAmount", &EndPlatform::vaseAmount)
      .Field("multiplierBlockPrefab", &EndPlatform::multiplierBlockPrefab)
      .Field("confetti1", &EndPlatform::confetti1)
      .Field("confetti2", &EndPlatform::confetti2)
      .Method("ActivateConfetti", &EndPlatform::ActivateConfetti)
      .Method("MultiplierBlockSpawner", &EndPlatform::MultiplierBlockSpawner);
}

void EndPlatform::OnStart() {
  if (trackVases) {
    if (auto* road = trackVases->Owner()->GetComponent<RoadMeshCreator>()) {
      road->CreateTrack();
      // Hundreds of vase pieces land on the vase road, which as boxes costs them a fraction of what its
      // triangles do. It changes when the runner reaches it, so the level up to the finish line plays in
      // the physics world it always had (play there is sensitive to the least change in that world).
      cw::Ref<RoadMeshCreator> vaseRoad = road;
      cw::EventChannel<FinishLineCrossed>::Subscribe(this, [vaseRoad](const FinishLineCrossed&) {
        if (vaseRoad) vaseRoad->CollideAsBoxes();
      });
    }
  }
  // The placement starts with a wait, so every block below stands before the first vase spot is tested.
  StartSequence(CoinSpawner(vaseAmount));
  MultiplierBlockSpawner();
}

void EndPlatform::ActivateConfetti() {
  if (confetti1) confetti1->SetActive(true);
  if (confetti2) confetti2->SetActive(true);
}

void EndPlatform::MultiplierBlockSpawner() {
  if (!multiplierBlockPrefab) return;
  float z = kFirstBlockZ;
  float m = kFirstMultiplier;
  for (int i = 0; i < kBlockCount; ++i) {
    cw::SceneObject* block = multiplierBlockPrefab->Instantiate(cw::Vec3(0.0f), cw::kIdentity, Owner());
    if (block) {
      block->transform.SetLocalPose({0.0f, 0.0f, z}, cw::kIdentity);
      if (auto* mb = block->GetComponent<MultiplierBlock>()) mb->SetLabel(m);
    }
    // Summed in 32-bit floats on purpose: SetLabel removes the drift this leaves.
    m += kMultiplierStep;
    z += kBlockSpacing;
  }
}

cw::Sequence EndPlatform::CoinSpawner(int32_t amount) {
  co_await cw::Wait(0.1f);

  cw::SceneObject* holder = cw::SceneObject::Create("Vases");
  holder->transform.SetPose(cw::Vec3(0.0f), cw::kIdentity);
  holder->transform.SetLocalScale(cw::Vec3(1.0f));
  holder->transform.SetParent(Owner(), true);
  cw::Ref<cw::SceneObject> vaseHolder = holder;

  cw::Ref<cw::SceneObject> unplaced;
  int32_t count = 0;
  int32_t attempts = 0;
  // Without a vase track or a vase there is nothing to place along; the holder still exists.
  if (!trackVases || !vasePrefab) co_return;
  const float startDistance = kStartDistance;
  // A vase track shorter than 70 units would put the end below the start; keep the range sound.
  const float endDistance = std::max(startDistance, trackVases->Length() - kEndMargin);

  auto newVase = [&]() -> cw::SceneObject* {
    cw::SceneObject* vase = vasePrefab->Instantiate(kParkedVasePosition, cw::kIdentity, vaseHolder.Get());
    if (vase) {
      for (EndVase* v : vase->GetComponentsInChildren<EndVase>(true)) vases_.emplace_back(v);
    }
    return vase;
  };

  while (count < amount && attempts < kMaximumAttempts) {
    // The path or the holder may go with the platform between waits; the sequence ends with it.
    if (!trackVases || !vaseHolder) co_return;
    float distance = cw::Random::Range(startDistance, endDistance);
    cw::Vec3 p = trackVases->PointAtDistance(distance, cw::EndOfPath::Loop);
    float side = cw::Random::Range(-kSideLimit, kSideLimit);

    cw::SceneObject* v = unplaced ? unplaced.Get() : newVase();
    if (!v) co_return;
    cw::Vec3 testPoint = p + side * cw::SafeNormalize(v->transform.Right(), cw::kRight);

    if (cw::Physics::CheckSphere(testPoint, vaseBufferRadius, vaseCollisionMask, true)) {
      unplaced = v;
      ++attempts;
      continue;
    }

    PlaceVase(*v, *trackVases, distance, p, side);
    unplaced = nullptr;
    ++count;

    int32_t rowLength = cw::Random::Range(6, 12);
    for (int32_t step = 0; step < rowLength; ++step) {
      if (!trackVases || !vaseHolder) co_return;
      distance = cw::Clamp(distance + kRowStep, startDistance, endDistance);
      p = trackVases->PointAtDistance(distance, cw::EndOfPath::Loop);
      cw::SceneObject* w = newVase();
      if (!w) break;
      switch (cw::Random::Range(0, 3)) {
        case 0: side = cw::Clamp(side + kSideStep, -kSideLimit, kSideLimit); break;
        case 1: side = cw::Clamp(side - kSideStep, -kSideLimit, kSideLimit); break;
        default: break;
      }
      cw::Vec3 rowPoint = p + side * cw::SafeNormalize(w->transform.Right(), cw::kRight);
      if (!cw::Physics::CheckSphere(rowPoint, kRowClearance, vaseCollisionMask, true) && count < amount) {
        PlaceVase(*w, *trackVases, distance, p, side);
        unplaced = nullptr;
        ++count;
        co_await cw::Wait(cw::Random::Range(0.01f, 0.1f));
      } else {
        unplaced = w;
        break;
      }
    }
    co_await cw::Wait(0.01f);
  }

  if (unplaced) cw::SceneObject::Destroy(unplaced.Get());
}
