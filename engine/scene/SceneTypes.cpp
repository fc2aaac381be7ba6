#include "engine/scene/SceneTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterAsset_Template();  // engine/scene/Template.cpp
void cwRegisterAsset_SceneAsset();  // engine/scene/Template.cpp

void RegisterSceneTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  cwRegisterAsset_Template();
  cwRegisterAsset_SceneAsset();
}

}  // namespace cw
