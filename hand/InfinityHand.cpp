#include "hand/InfinityHand.h"

#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIRect.h"

CW_REGISTER_COMPONENT(InfinityHand)

void InfinityHand::Reflect(cw::TypeBuilder<InfinityHand>& t) {
  t.Field("slidingHand", &InfinityHand::slidingHand).Method("StartHandSequence", &InfinityHand::StartHandSequence);
}

const std::vector<cw::Vec3>& InfinityHand::PathPoints() {
  static const std::vector<cw::Vec3> points{{60, -40, 0},  {95, 0, 0},  {60, 40, 0},  {0, 0, 0},
                                            {-60, -40, 0}, {-95, 0, 0}, {-60, 40, 0}, {0, 0, 0}};
  return points;
}

void InfinityHand::OnEnable() { StartHandSequence(); }

void InfinityHand::OnDisable() {
  if (slidingHand) cw::Tween::Kill(slidingHand.Get());
}

void InfinityHand::StartHandSequence() {
  cw::SceneObject* hand = slidingHand.Get();
  if (!hand) return;
  cw::Tween::Kill(hand);
  // The layout keeps the anchored position and the local position equal; set both so that neither
  // reads as the newer one and brings the old place back.
  const cw::Vec3 p = hand->transform.LocalPosition();
  hand->transform.SetLocalPosition(cw::Vec3(0.0f, 0.0f, p.z));
  if (auto* rect = hand->GetComponent<cw::UIRect>()) rect->SetAnchoredPosition(cw::Vec2(0.0f));
  cw::Tween::LocalPath(hand, PathPoints(), kLapSeconds).SetEase(cw::Ease::Linear).SetLoops(-1, cw::LoopType::Restart);
}
