// The fracture service: breaks a fracture-ready mesh object into physics pieces, optionally with an
// explosion. The work is done by the object's Fracturable (see Fracturable.h); the service finds it
// on the object or below it, and gives objects without one a Fracturable with default settings.
#pragma once

#include <vector>

#include "engine/fracture/Fracturable.h"

namespace cw {

class SceneObject;

class FractureService {
 public:
  // The Fracturable on `object` or its descendants (inactive ones included), or none.
  static Fracturable* Find(SceneObject& object);
  // Prepares the object ahead of time (adding a Fracturable when it has a mesh but none); false when
  // there is nothing to cut.
  static bool Prepare(SceneObject& object, int pieces = 8);
  // Breaks it with its own settings, or with an explosion of `force` and `radius` about `centre`.
  static std::vector<SceneObject*> Break(SceneObject& object);
  static std::vector<SceneObject*> Break(SceneObject& object, const Explosion& explosion);
  static std::vector<SceneObject*> Explode(SceneObject& object, float force, Vec3 centre, float radius,
                                           float upwardsModifier = 0.0f);
};

}  // namespace cw
