/*
 * Pushes one scene's look values into the renderer's global settings when the component is
 * created, and again on each call to Apply. A missing sky material leaves the current sky in
 * place.
 */
#include "game/SceneLook.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"

void SceneLook::OnCreate() { Apply(); }

void SceneLook::Apply() const {
  if (skyMaterial) cw::RenderSettings::SetSkyMaterial(skyMaterial);
  cw::RenderSettings::SetAmbient(ambientSky, ambientGround);
  // Fog that ends before it starts would divide by nothing in the shader; keep a sane band.
  const float start = std::max(0.0f, fogStart);
  // fogStart 80 with fogEnd 50 gives a band of 80 to 81.
  cw::RenderSettings::SetFog(fog, start, std::max(start + 1.0f, fogEnd));
  // Zero or less keeps the shadow distance already set.
  if (shadowDistance > 0.0f) cw::QualitySettings::SetShadowDistance(shadowDistance);
}

void SceneLook::Reflect(cw::TypeBuilder<SceneLook>& t) {
  t.Field("skyMaterial", &SceneLook::skyMaterial)
      .Field("ambientSky", &SceneLook::ambientSky)
      .Field("ambientGround", &SceneLook::ambientGround)
      .Field("fog", &SceneLook::fog)
      .Field("fogStart", &SceneLook::fogStart)
      .Field("fogEnd", &SceneLook::fogEnd)
      .Field("shadowDistance", &SceneLook::shadowDistance);
}

// Defines the cwRegisterComponent_SceneLook function that RegisterGameTypes calls.
CW_REGISTER_COMPONENT(SceneLook)
