#include "engine/platform/PlatformTypes.h"

#include "engine/scene/SceneTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterAsset_SoundBank();  // engine/platform/SoundBank.cpp

void RegisterPlatformTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterSceneTypes();
  cwRegisterAsset_SoundBank();
}

}  // namespace cw
