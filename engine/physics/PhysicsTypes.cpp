/*
 * Registers the physics types by calling each one's registration function by name, after the mesh
 * types. Naming the functions also makes the linker bring in the sources that define them when the
 * engine is a static library. A type added here needs both a declaration and a call.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/mesh/MeshTypes.h"

namespace cw {

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterAsset_PhysicsMaterial();  // engine/physics/PhysicsMaterial.cpp
void cwRegisterAsset_PhysicsSettings();  // engine/physics/PhysicsSettings.cpp
void cwRegisterComponent_RigidBody();  // engine/physics/bodies/RigidBody.cpp
void cwRegisterComponent_BoxCollider();  // engine/physics/colliders/BoxCollider.cpp
void cwRegisterComponent_CapsuleCollider();  // engine/physics/colliders/CapsuleCollider.cpp
void cwRegisterComponent_MeshCollider();  // engine/physics/colliders/MeshCollider.cpp
void cwRegisterComponent_SphereCollider();  // engine/physics/colliders/SphereCollider.cpp
void cwRegisterComponent_ConeTwistJoint();  // engine/physics/joints/ConeTwistJoint.cpp
void cwRegisterComponent_HingeJoint();  // engine/physics/joints/HingeJoint.cpp

void RegisterPhysicsTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the calls below, so a nested call made during registration returns at once instead
  // of registering twice.
  registered = true;
  RegisterMeshTypes();
  cwRegisterAsset_PhysicsMaterial();
  cwRegisterAsset_PhysicsSettings();
  cwRegisterComponent_RigidBody();
  cwRegisterComponent_BoxCollider();
  cwRegisterComponent_CapsuleCollider();
  cwRegisterComponent_MeshCollider();
  cwRegisterComponent_SphereCollider();
  cwRegisterComponent_ConeTwistJoint();
  cwRegisterComponent_HingeJoint();
}

}  // namespace cw
