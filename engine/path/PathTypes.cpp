#include "engine/path/PathTypes.h"

#include "engine/scene/SceneTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterComponent_PathHolder();  // engine/path/PathHolder.cpp

void RegisterPathTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterSceneTypes();
  cwRegisterComponent_PathHolder();
}

}  // namespace cw
