/*
 * Cuts an object's mesh into pieces and later swaps them in for the object. Prepare builds the
 * pieces as inactive scene objects under one root and records their centres; DoBreak poses them,
 * hides the original, wakes the root and passes on motion. Both Break overloads lead to DoBreak,
 * which calls Prepare itself when needed. pieceObjects_ and pieceCentres_ share indices, so they
 * must be filled together. broken_ is never cleared, which makes a break final.
 */
#include "engine/fracture/Fracturable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/mesh/MeshFracture.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/fracture/FracturePiece.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

// Upper bound on the requested count; Prepare also raises zero or negative counts to 1.
constexpr int kMostPieces = 64;

// Each object whose pieces keep to their own takes a set of its own, never 0 (which meets everything).
int32_t NextDebrisSet() {
  static int32_t last = 0;
  // Wraps to 1 because adding to INT32_MAX would be signed overflow.
  last = last == INT32_MAX ? 1 : last + 1;
  return last;
}

Vec3 SafeDivide(Vec3 a, Vec3 b) {
  // A zero divisor leaves the component as it is, so a flattened parent gives no infinite scale.
  auto d = [](float x, float y) { return y == 0.0f ? x : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}

}  // namespace

void Fracturable::Reflect(TypeBuilder<Fracturable>& t) {
  t.Field("pieces", &Fracturable::pieces)
      .Field("totalMass", &Fracturable::totalMass)
      .Field("pieceLifetime", &Fracturable::pieceLifetime)
      .Field("shrinkTime", &Fracturable::shrinkTime)
      .Field("pieceFallAway", &Fracturable::pieceFallAway)
      .Field("pieceRestBeforeSleep", &Fracturable::pieceRestBeforeSleep)
      .Field("piecesKeepToTheirOwn", &Fracturable::piecesKeepToTheirOwn)
      .Field("piecesMeetEachOther", &Fracturable::piecesMeetEachOther)
      .Field("destroyOriginal", &Fracturable::destroyOriginal)
      .Field("prepareOnStart", &Fracturable::prepareOnStart)
      .Field("pieceLayer", &Fracturable::pieceLayer)
      .Field("pieceTag", &Fracturable::pieceTag)
      .Field("piecesParent", &Fracturable::piecesParent)
      .Field("explosionForce", &Fracturable::explosionForce)
      .Field("explosionRadius", &Fracturable::explosionRadius)
      .Field("explosionUpwards", &Fracturable::explosionUpwards)
      .Method("Break", &Fracturable::BreakByName);
}

void Fracturable::OnStart() {
  if (prepareOnStart) Prepare();
}

bool Fracturable::Prepare() {
  if (IsPrepared()) return true;
  // The root can be gone some time after a break, which makes IsPrepared false again; this keeps a
  // second set from being cut.
  if (broken_) return false;
  SceneObject* self = Owner();
  auto* holder = self->GetComponent<MeshHolder>();
  if (!holder || !holder->sharedMesh) return false;
  const Mesh& source = *holder->sharedMesh;
  MeshFracture fracture(source.vertices.size() * 2 + 64);
  std::vector<std::shared_ptr<Mesh>> cut = fracture.Split(source, std::clamp<int>(pieces, 1, kMostPieces));
  if (cut.empty()) return false;

  double volume = 0.0;
  // Absolute values, so a piece with negative volume cannot cancel out another.
  for (const auto& m : cut) volume += std::fabs(m->Volume());
  float mass = totalMass;
  // Negated so that NaN, like zero and negative values, falls back to the body's mass.
  if (!(mass > 0.0f)) {
    const RigidBody* own = self->GetComponentInParent<RigidBody>();
    mass = own ? own->mass : 1.0f;
  }

  SceneObject* parent = piecesParent ? piecesParent.Get() : self->Parent();
  SceneObject* root = SceneObject::Create(self->name + " Pieces", parent);
  // Inactive before anything is added, so nothing wakes until the break.
  root->SetActive(false);
  root->layer = self->layer;
  // The root gets a lifetime as well, so the empty parent goes along with its pieces.
  auto* rootLife = root->AddComponent<FracturePiece>();
  rootLife->lifetime = pieceLifetime;
  rootLife->shrinkTime = 0.0f;

  const auto* renderer = self->GetComponent<MeshRenderer>();
  // Anything outside 0..31, such as the default -1, means the object's own layer.
  const int layer = pieceLayer >= 0 && pieceLayer < 32 ? pieceLayer : self->layer;
  pieceObjects_.clear();
  pieceCentres_.clear();
  const int32_t debrisSet = piecesKeepToTheirOwn ? NextDebrisSet() : 0;
  for (size_t i = 0; i < cut.size(); ++i) {
    Mesh& m = *cut[i];
    // Centred on the piece, so its body turns about its own middle.
    const Vec3 centre = m.bounds.center;
    // Edits the cut mesh in place, before the holder and the collider below share it. DoBreak adds
    // the centre back through the object's transform.
    for (Vec3& v : m.vertices) v -= centre;
    // Until this call the bounds still describe the vertices before the shift.
    m.RecalculateBounds();
    m.MarkChanged();

    SceneObject* piece = SceneObject::Create(self->name + " Piece " + std::to_string(i), root);
    piece->layer = layer;
    piece->tag = pieceTag;
    piece->AddComponent<MeshHolder>()->sharedMesh = cut[i];
    if (renderer) {
      auto* r = piece->AddComponent<MeshRenderer>();
      r->sharedMaterials = renderer->sharedMaterials;
      r->castShadows = renderer->castShadows;
      r->receiveShadows = renderer->receiveShadows;
    }
    auto* collider = piece->AddComponent<MeshCollider>();
    collider->convex = true;
    collider->coarseHull = true;
    collider->sharedMesh = cut[i];
    // The hull search now, with the cut, so the break itself builds shapes from ready corners.
    collider->PrepareHull();
    auto* body = piece->AddComponent<RigidBody>();
    // Volumes of 1 and 3 with a mass of 8 give pieces of 2 and 6. Shifting a closed mesh does not
    // change its volume, so the shares still match the total; a zero total splits evenly.
    const double share = volume > 0.0 ? std::fabs(m.Volume()) / volume : 1.0 / cut.size();
    body->restBeforeSleep = pieceRestBeforeSleep;
    // Three cases: 0 when pieces do not keep to their own, one set shared by all pieces when they
    // may meet each other, and a fresh set per piece when they may not.
    body->debrisSet = debrisSet != 0 && !piecesMeetEachOther ? NextDebrisSet() : debrisSet;
    // The floor keeps a thin sliver from getting a mass of zero.
    body->mass = std::max(static_cast<float>(mass * share), 1e-3f);
    auto* life = piece->AddComponent<FracturePiece>();
    life->lifetime = pieceLifetime;
    life->shrinkTime = shrinkTime;
    life->fallAway = pieceFallAway;
    pieceObjects_.emplace_back(piece);
    pieceCentres_.push_back(centre);
  }
  // From here IsPrepared is true, once all the pieces exist.
  piecesRoot_ = root;
  return true;
}

// Break is overloaded, so reflection gets this single signature; the list of pieces is dropped.
void Fracturable::BreakByName() { Break(); }

std::vector<SceneObject*> Fracturable::Break() {
  // Only an exact zero means a plain break; a negative force still builds an explosion.
  if (explosionForce == 0.0f) return DoBreak(nullptr);
  Explosion e;
  e.force = explosionForce;
  e.centre = transform().Position();
  e.radius = explosionRadius;
  e.upwardsModifier = explosionUpwards;
  return DoBreak(&e);
}

std::vector<SceneObject*> Fracturable::Break(const Explosion& explosion) { return DoBreak(&explosion); }

// Returns an empty list when already broken, being destroyed, or impossible to cut. In the last
// case broken_ stays false, so a later call can try again.
std::vector<SceneObject*> Fracturable::DoBreak(const Explosion* explosion) {
  std::vector<SceneObject*> shown;
  if (broken_ || IsDestroying()) return shown;
  if (!Prepare()) return shown;
  SceneObject* root = piecesRoot_.Get();
  SceneObject* self = Owner();
  broken_ = true;

  const Transform& t = self->transform;
  const Quat rotation = t.Rotation();
  // The pieces sit under the root, so their local scale is the object's world scale divided by the
  // root's: 4 under a root of 2 gives 2.
  const Vec3 scale = SafeDivide(t.LossyScale(), root->transform.LossyScale());
  // Motion is read before the object is hidden or destroyed. After that, source serves only as a
  // flag and is not dereferenced.
  RigidBody* source = self->GetComponentInParent<RigidBody>();
  const Vec3 velocity = source ? source->Velocity() : Vec3(0.0f);
  const Vec3 spin = source ? source->AngularVelocity() : Vec3(0.0f);
  const Vec3 spinCentre = source ? source->WorldCenterOfMass() : Vec3(0.0f);
  for (size_t i = 0; i < pieceObjects_.size(); ++i) {
    SceneObject* piece = pieceObjects_[i].Get();
    // Pieces removed since Prepare are skipped, while i keeps the others matched to their centres.
    if (!piece || piece->IsDestroying()) continue;
    piece->transform.SetPose(t.TransformPoint(pieceCentres_[i]), rotation);
    piece->transform.SetLocalScale(scale);
    shown.push_back(piece);
  }

  // The object goes first, so the pieces never meet it.
  if (destroyOriginal) {
    SceneObject::Destroy(self);
  } else {
    self->SetActive(false);
  }
  // The pieces wake already posed, so none starts where Prepare left it.
  root->SetActive(true);

  for (SceneObject* piece : shown) {
    auto* body = piece->GetComponent<RigidBody>();
    if (!body) continue;
    if (source) {
      const Vec3 r = piece->transform.Position() - spinCentre;
      // A point on a spinning body moves at v + w x r. Spin is in degrees per second, hence the
      // conversion: 180 about y with a piece 2 along x adds about -6.28 along z.
      body->SetVelocity(velocity + glm::cross(glm::radians(spin), r));
      body->SetAngularVelocity(spin);
    }
    // Checked again because a caller's own Explosion can carry a force of 0.
    if (explosion && explosion->force != 0.0f) {
      body->AddExplosionForce(explosion->force, explosion->centre, explosion->radius, explosion->upwardsModifier,
                              explosion->mode);
    }
  }
  return shown;
}

CW_REGISTER_COMPONENT(Fracturable)

}  // namespace cw
