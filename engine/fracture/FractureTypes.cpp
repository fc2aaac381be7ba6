#include "engine/fracture/FractureTypes.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterComponent_Fracturable();  // engine/fracture/Fracturable.cpp
void cwRegisterComponent_FracturePiece();  // engine/fracture/FracturePiece.cpp

void RegisterFractureTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  cwRegisterComponent_Fracturable();
  cwRegisterComponent_FracturePiece();
}

}  // namespace cw
