/*
 * Sorts the runner's trigger contacts by the tag of the touched object and hands the outcome to
 * the PlayerScript found above the sensor at start. Contacts count only while the game is marked
 * as started. A separate walk over stored templates reports tagged colliders that lack the
 * component these contact rules look for.
 */
#include "runner/PlayerSensor.h"

#include "end/EndPlatform.h"
#include "engine/path/PathHolder.h"
#include "engine/core/ContentErrors.h"
#include "engine/physics/colliders/Collider.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "runner/PlayerScript.h"

CW_REGISTER_COMPONENT(PlayerSensor)

void PlayerSensor::Reflect(cw::TypeBuilder<PlayerSensor>&) {}

PlayerScript* PlayerSensor::Player() const { return playerScript.Get(); }

void PlayerSensor::OnStart() { playerScript = Owner()->GetComponentInParent<PlayerScript>(); }

void PlayerSensor::OnTriggerEnter(cw::Collider& other) {
  const GameState* gm = GameState::instance;
  if (!gm || !gm->gameStarted) return;
  PlayerScript* player = playerScript.Get();
  cw::SceneObject* o = other.Owner();
  if (!player || !o) return;

  if (o->tag == "Obstacle") {
    // A collider without a body is a template fault; there is no velocity to die by, so it is skipped.
    cw::RigidBody* body = o->GetComponentInParent<cw::RigidBody>();
    if (!body) return;
    // The body's velocity becomes the push on the ragdoll, scaled by 20 there: 3 units per second
    // gives an impulse of 60. A resting body still kills, with no push.
    player->BecomeRagdoll(body->Velocity(), "obstacle", body->Owner());
  } else if (o->tag == "Checkers") {
    // A finish line outside an end platform has no vase track to switch to; it is skipped.
    EndPlatform* platform = o->GetComponentInParent<EndPlatform>();
    if (!platform || !platform->trackVases) return;
    player->SwitchPath(platform->trackVases.Get());
    player->HitCheckers();
  } else if (o->tag == "Checkpoint") {
    player->CheckPointFinish();
    cw::EventChannel<CheckpointReached>::Publish({o->name, "finish"});
  }
}

namespace {

// Walks from the object up to the root, putting each parent in front, so a Plank under Bridge
// under Gap reads Gap/Bridge/Plank.
std::string PathOf(const cw::SceneObject& o) {
  std::string path = o.name;
  for (const cw::SceneObject* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
  return path;
}

// Counts the faults of this object and its whole subtree. A tag on an object without a collider is
// passed over, since it can set off no contact.
int CheckTree(const cw::SceneObject& o, const std::string& file) {
  int problems = 0;
  if (o.GetComponent<cw::Collider>()) {
    if (o.tag == "Obstacle" && !o.GetComponentInParent<cw::RigidBody>()) {
      cw::ContentErrors::Report(file, PathOf(o) + ": tag",
                                "a collider tagged \"Obstacle\" needs a RigidBody on its object or above it");
      ++problems;
    }
    if (o.tag == "Checkers" && !o.GetComponentInParent<EndPlatform>()) {
      cw::ContentErrors::Report(file, PathOf(o) + ": tag",
                                "a \"Checkers\" finish line must lie inside an EndPlatform");
      ++problems;
    }
  }
  for (const cw::SceneObject* child : o.Children()) problems += CheckTree(*child, file);
  return problems;
}

}  // namespace

int PlayerSensor::CheckContent(const cw::SceneObject& root, const std::string& file) { return CheckTree(root, file); }

// Every stored template, for --check-content: the sensor's contact rules would skip these faults.
CW_CONTENT_CHECK(SensorContactFaults, [] {
  for (const std::string& path : cw::Assets::ListAll()) {
    if (cw::Assets::KindOf(path) != cw::Template::kAssetKind) continue;
    auto tpl = cw::Assets::Load<cw::Template>(path);
    // A template that fails to load or has no root is passed by. The returned count is dropped
    // because each fault has been reported during the walk.
    if (tpl && tpl->Root()) PlayerSensor::CheckContent(*tpl->Root(), cw::Assets::Root() + "/" + path + ".json");
  }
});
