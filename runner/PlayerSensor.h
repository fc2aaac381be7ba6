// The runner's sensor: a trigger volume beneath the runner. An "Obstacle" body reaching it kills him
// (a ragdoll pushed by 20 x the body's velocity); the end platform's finish line ("Checkers") puts him
// on the platform's vase track with his character riding on the hand; a checkpoint ends his boost.
// Contacts count only while the game is running.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

class PlayerScript;

class PlayerSensor : public cw::Component {
  CW_COMPONENT(PlayerSensor)

 public:
  void OnStart() override;
  void OnTriggerEnter(cw::Collider& other) override;

  PlayerScript* Player() const;

  // Reports through cw::ContentErrors what the sensor would have to skip in a template tree: colliders
  // tagged "Obstacle" without a rigid body on them or above them, and "Checkers" triggers outside an
  // EndPlatform. Returns the number of problems found.
  static int CheckContent(const cw::SceneObject& root, const std::string& file);

  static void Reflect(cw::TypeBuilder<PlayerSensor>& t);

 private:
  cw::Ref<PlayerScript> playerScript;
};
