// A fracture-ready mesh object: the mesh of its MeshHolder (first triangle list) is cut ahead of time
// into `pieces` closed pieces, kept as inactive scene objects until Break shows them in its place.
//
// Each piece is a scene object with a MeshHolder (its own mesh, centred on the piece), a MeshRenderer
// with the original renderer's materials, a convex MeshCollider, a RigidBody (totalMass shared by
// volume; 0 takes the mass of the object's rigid body, or 1) and a FracturePiece that removes it
// `pieceLifetime` seconds after the break. Pieces are on the object's layer (or `pieceLayer` when 0..31)
// with tag `pieceTag`, under a root object "<name> Pieces" made under `piecesParent` (by default the
// object's own parent), so they belong to whatever the object belongs to and go when it goes.
//
// Breaking hides the object (deactivates it, or destroys it with destroyOriginal), places the pieces
// at its current pose and scale, gives them its rigid body's velocity (if it has one) and, when a
// force is given, pushes them with an explosion. A break happens once; breaking an object that was
// never prepared prepares it first. With prepareOnStart the cut happens before the object's first
// frame, so the break itself costs no geometry work.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"

namespace cw {

class SceneObject;

struct Explosion {
  float force = 0.0f;  // none when 0
  Vec3 centre{0.0f};
  float radius = 0.0f;  // 0: no fall-off
  float upwardsModifier = 0.0f;
  ForceMode mode = ForceMode::Force;
};

class Fracturable : public Component {
  CW_COMPONENT(Fracturable)
 public:
  int32_t pieces = 8;
  float totalMass = 0.0f;
  float pieceLifetime = 4.0f;
  float shrinkTime = 0.5f;
  // A piece falling more than this far below where it appeared finishes its fall without the physics
  // (FracturePiece::fallAway); 0 keeps every piece a body all its life.
  float pieceFallAway = 0.0f;
  // Seconds a piece lies at rest before it sleeps (RigidBody::restBeforeSleep; 0: the physics' own 2).
  float pieceRestBeforeSleep = 0.0f;
  // The pieces meet each other, the world and every other body, but pass through the pieces of any
  // other object broken this way (RigidBody::debrisSet): where many objects burst close together
  // their heaps cost the physics step no contacts among themselves.
  bool piecesKeepToTheirOwn = false;
  // With piecesKeepToTheirOwn: false lets the object's own pieces pass through one another as well
  // (each takes a set of its own), so only the world, the hand and other bodies stop them.
  bool piecesMeetEachOther = true;
  bool destroyOriginal = false;
  bool prepareOnStart = true;
  int32_t pieceLayer = -1;
  std::string pieceTag = "Untagged";
  Ref<SceneObject> piecesParent;
  // The explosion of a plain Break() (the "Break" method by name): force 0 is a plain break; the
  // centre is the object's position.
  float explosionForce = 0.0f;
  float explosionRadius = 0.0f;
  float explosionUpwards = 0.0f;

  static void Reflect(TypeBuilder<Fracturable>& t);

  // Cuts the mesh and makes the inactive pieces; false when there is no mesh that can be cut.
  bool Prepare();
  bool IsPrepared() const { return piecesRoot_.Get() != nullptr; }
  bool IsBroken() const { return broken_; }
  // Breaks with the explosion fields above / with the given explosion. Returns the pieces shown.
  std::vector<SceneObject*> Break();
  std::vector<SceneObject*> Break(const Explosion& explosion);
  SceneObject* PiecesRoot() const { return piecesRoot_.Get(); }

  void OnStart() override;

 private:
  void BreakByName();
  std::vector<SceneObject*> DoBreak(const Explosion* explosion);

  Ref<SceneObject> piecesRoot_;
  std::vector<Ref<SceneObject>> pieceObjects_;
  std::vector<Vec3> pieceCentres_;  // in the object's local space
  bool broken_ = false;
};

}  // namespace cw
