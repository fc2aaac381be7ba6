#include "app/AppTypes.h"

#include "game_modules/GameTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterComponent_PauseOverlay();  // app/PauseOverlay.cpp

void RegisterAppTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterGameTypes();
  cwRegisterComponent_PauseOverlay();
}

}  // namespace cw
