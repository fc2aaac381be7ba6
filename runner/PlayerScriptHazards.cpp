// The runner at the finish line: his character leaves the track and rides on the hand for the end
// platform, while the runner's own object goes on along the vase track with the camera.
#include "engine/anim/Animator.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "ui/UIInGameCanvas.h"
#include "ui/UIManager.h"

void PlayerScript::HitCheckers() {
  cw::Animator* character = characterAnim.Get();
  if (character) {
    cw::SceneObject* model = character->Owner();
    // From here on the character touches nothing: it is scenery on the hand.
    for (cw::Collider* c : model->GetComponentsInChildren<cw::Collider>(true)) c->SetEnabled(false);
    character->CrossFadeInFixedTime("Surfing", 1.2f);

    InputController* hand = inputController.Get();
    cw::SceneObject* seat = hand ? hand->rotateObject.Get() : nullptr;
    if (seat) {
      model->transform.SetParent(seat, true);
      cw::Tween::LocalMove(model, cw::Vec3(-0.18f, 0.15f, 0.0f), 0.5f)
          .SetEase(cw::Ease::OutCubic)
          .OnComplete([model = cw::Ref<cw::SceneObject>(model)] {
            if (model) cw::Tween::LocalMove(model.Get(), cw::Vec3(-0.06f, 0.03f, 0.0f), 0.5f).SetEase(cw::Ease::OutCubic);
          });
      cw::Ref<cw::SceneObject> streaks = speedStreaks;
      cw::Tween::LocalRotate(model, cw::Vec3(0.0f, 90.0f, 0.0f), 1.0f)
          .SetEase(cw::Ease::OutCubic)
          .OnComplete([streaks] {
            if (streaks) streaks->SetActive(true);
          });
    }
  }

  if (UIManager::instance) {
    if (UIInGameCanvas* screen = UIManager::instance->uIInGameCanvas.Get()) {
      screen->ActivateSideBar();
      if (cw::SceneObject* bar = screen->progressBarObject.Get()) bar->SetActive(false);
    }
  }
}
