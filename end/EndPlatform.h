// The end platform: its own vase track, the 91 multiplier blocks and the vases placed along it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/path/PathHolder.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class PathHolder;
class Template;
}  // namespace cw

class EndVase;

class EndPlatform : public cw::Component {
  CW_COMPONENT(EndPlatform)

 public:
  cw::Ref<cw::PathHolder> trackVases;
  std::shared_ptr<cw::Template> vasePrefab;
  cw::LayerMask vaseCollisionMask;
  float vaseBufferRadius = 3.0f;
  int32_t vaseAmount = 0;
  std::shared_ptr<cw::Template> multiplierBlockPrefab;
  cw::Ref<cw::SceneObject> confetti1;
  cw::Ref<cw::SceneObject> confetti2;

  void OnStart() override;
  void ActivateConfetti();
  void MultiplierBlockSpawner();
  // Every vase this platform has made and not yet lost, in the order made (the order they stand in
  // under its "Vases" holder), placed or still waiting for a place. What looks for a vase to smash
  // reads this instead of walking the platform's hundreds of objects each frame.
  const std::vector<cw::Ref<EndVase>>& Vases() const { return vases_; }

  static void Reflect(cw::TypeBuilder<EndPlatform>& t);

 private:
  cw::Sequence CoinSpawner(int32_t vaseAmount);

  std::vector<cw::Ref<EndVase>> vases_;
};
