#include "engine/mesh/MeshTypes.h"

#include "engine/scene/SceneTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterComponent_MeshHolder();  // engine/mesh/MeshHolder.cpp
void cwRegisterAsset_Mesh();  // engine/mesh/MeshLoad.cpp

void RegisterMeshTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterSceneTypes();
  cwRegisterComponent_MeshHolder();
  cwRegisterAsset_Mesh();
}

}  // namespace cw
