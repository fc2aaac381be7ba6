// The scene-wide look, stored with the scene: the sky material (whose horizon colour the level builder
// tints per level), the hemisphere ambient light, distance fog and how far shadows reach. Applied when
// the scene is made; the values live in content so the look can be tuned without code.
#pragma once

#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {
class Material;
}

class SceneLook : public cw::Component {
  CW_COMPONENT(SceneLook)

 public:
  std::shared_ptr<cw::Material> skyMaterial;
  cw::Color ambientSky{0.62f, 0.66f, 0.74f, 1.0f};
  cw::Color ambientGround{0.36f, 0.33f, 0.30f, 1.0f};
  bool fog = true;
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
  float shadowDistance = 60.0f;

  void OnCreate() override;
  // Writes the values to the renderer's settings (again, after a change in code).
  void Apply() const;

  static void Reflect(cw::TypeBuilder<SceneLook>& t);
};
