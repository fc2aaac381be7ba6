#include "engine/render/RenderTypes.h"

#include "engine/mesh/MeshTypes.h"
#include "engine/ui/UiTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterComponent_Camera();  // engine/render/Camera.cpp
void cwRegisterComponent_Light();  // engine/render/Light.cpp
void cwRegisterAsset_Material();  // engine/render/Material.cpp
void cwRegisterComponent_MeshRenderer();  // engine/render/MeshRenderer.cpp
void cwRegisterComponent_ParticleEffect();  // engine/render/ParticleEffect.cpp
void cwRegisterAsset_Texture();  // engine/render/Texture.cpp
void cwRegisterComponent_TrailRenderer();  // engine/render/TrailRenderer.cpp
void cwRegisterComponent_WorldText();  // engine/render/WorldText.cpp

void RegisterRenderTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterMeshTypes();
  RegisterUiTypes();
  cwRegisterComponent_Camera();
  cwRegisterComponent_Light();
  cwRegisterAsset_Material();
  cwRegisterComponent_MeshRenderer();
  cwRegisterComponent_ParticleEffect();
  cwRegisterAsset_Texture();
  cwRegisterComponent_TrailRenderer();
  cwRegisterComponent_WorldText();
}

}  // namespace cw
