// The floating score text (+1, +5) that grows, rises 7 units, faces the camera and vanishes after 1 s.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {
class WorldText;
}

class PlusOneScript : public cw::Component {
  CW_COMPONENT(PlusOneScript)

 public:
  cw::Ref<cw::WorldText> textLabel;
  bool notAvailable = false;
  int32_t amount = 0;
  // The camera rig the text turns to face every frame (the game controller gives it its rig); none: it
  // keeps its turn.
  cw::Ref<cw::SceneObject> faceRig;

  void OnStart() override;
  void OnLateUpdate() override;
  void UpdateText(bool isPercent);
  void SetColor(cw::Color32 color);
  void SetFontMaxSize(float size);

  static void Reflect(cw::TypeBuilder<PlusOneScript>& t);

 private:
  cw::Sequence FloatingTextRoutine();
};
