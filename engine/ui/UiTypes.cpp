#include "engine/ui/UiTypes.h"

#include "engine/platform/PlatformTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterComponent_Button();  // engine/ui/Button.cpp
void cwRegisterComponent_Canvas();  // engine/ui/Canvas.cpp
void cwRegisterComponent_Image();  // engine/ui/Image.cpp
void cwRegisterComponent_ScreenGroup();  // engine/ui/ScreenGroup.cpp
void cwRegisterAsset_Sprite();  // engine/ui/Sprite.cpp
void cwRegisterComponent_TextLabel();  // engine/ui/TextLabel.cpp
void cwRegisterComponent_UIRect();  // engine/ui/UIRect.cpp

void RegisterUiTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPlatformTypes();
  cwRegisterComponent_Button();
  cwRegisterComponent_Canvas();
  cwRegisterComponent_Image();
  cwRegisterComponent_ScreenGroup();
  cwRegisterAsset_Sprite();
  cwRegisterComponent_TextLabel();
  cwRegisterComponent_UIRect();
}

}  // namespace cw
