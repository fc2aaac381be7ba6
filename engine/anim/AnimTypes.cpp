#include "engine/anim/AnimTypes.h"

#include "engine/scene/SceneTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterAsset_AnimationClip();  // engine/anim/AnimationClip.cpp
void cwRegisterComponent_Animator();  // engine/anim/Animator.cpp
void cwRegisterAsset_AnimatorController();  // engine/anim/AnimatorController.cpp

void RegisterAnimTypes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterSceneTypes();
  cwRegisterAsset_AnimationClip();
  cwRegisterComponent_Animator();
  cwRegisterAsset_AnimatorController();
}

}  // namespace cw
