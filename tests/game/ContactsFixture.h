// A small world for the contact tests of the hand, the obstacles and the runner, over the shipped
// content: a game controller (on an inactive object, so it builds no level) with a floating-text
// template, a runner with his hand, and helpers that make loose pieces, trigger volumes and grabbable
// clubs in code. Contacts are delivered by calling the callbacks, as the
// physics world would after a step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ContentErrors.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Material.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "hand/GrabbableObject.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"
#include "tests/support/ContentFixture.h"

namespace contactstest {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kScoring = 10;

class ContactsTest : public cw::test::ContentFixture {
 protected:
  void SetUp() override {
    world = std::make_unique<cw::World>();

    game = cw::SceneObject::Create("Game");
    game->SetActive(false);
    gm = game->AddComponent<GameManager>();
    gm->RegisterInstance();  // its object is inactive, so its OnCreate has not run
    gm->gameStarted = true;
    gm->plusOnePrefab = cw::Template::FromNode(nlohmann::json{{"name", "PlusOne"}});

    runnerObject = cw::SceneObject::Create("Runner");
    runner = runnerObject->AddComponent<PlayerScript>();
    runner->speed = runner->speedOG = 10.0f;
    gm->playerScript = runner;

    hand = cw::SceneObject::Create("Hand", runnerObject);
    hand->transform.SetLocalPosition({0.0f, 2.0f, 5.0f});
    rotate = cw::SceneObject::Create("Rotate", hand);
    field = cw::SceneObject::Create("ForceField", runnerObject)->AddComponent<cw::MeshRenderer>();
    ic = hand->AddComponent<InputController>();
    ic->rotateObject = rotate;
    ic->limitForceField = field;
    ic->zLimits = {1.0f, 12.0f};
    runner->inputController = ic;
  }

  void TearDown() override { world.reset(); }

  // Runs the first frame so every component has started; the hand is then awake, not idling.
  void Begin() {
    world->Frame(kDt);
    ic->SwitchIdle(false);
    ic->playerScript = runner;
  }

  void RunFor(float seconds) { world->RunFor(seconds, kDt); }

  // A loose piece: a body with a box collider.
  cw::SceneObject* Piece(const std::string& name, int layer = kScoring, const std::string& tag = "Obstacle",
                         cw::Vec3 at = {0.0f, 0.5f, 8.0f}) {
    cw::SceneObject* o = cw::SceneObject::Create(name);
    o->layer = layer;
    o->tag = tag;
    o->transform.SetPosition(at);
    o->AddComponent<cw::BoxCollider>();
    o->AddComponent<cw::RigidBody>();
    return o;
  }

  // A grabbable club lying on the track.
  GrabbableObject* Club(const std::string& name = "Club", int layer = kScoring) {
    cw::SceneObject* o = Piece(name, layer, "Untagged");
    auto* g = o->AddComponent<GrabbableObject>();
    g->rb = o->GetComponent<cw::RigidBody>();
    g->grabPos = {0.0f, -0.5f, 0.5f};
    g->minYPos = 1.5f;
    g->collideAndScore = true;
    return g;
  }

  // A trigger volume at a world height.
  cw::BoxCollider* Trigger(const std::string& tag, float height, cw::SceneObject* parent = nullptr) {
    cw::SceneObject* o = cw::SceneObject::Create(tag + "Volume", parent);
    o->tag = tag;
    o->layer = 12;
    o->transform.SetPosition({0.0f, height, 10.0f});
    auto* c = o->AddComponent<cw::BoxCollider>();
    c->isTrigger = true;
    return c;
  }

  static cw::Collision Hit(cw::SceneObject* other) {
    cw::Collision c;
    c.other = other;
    c.collider = other->GetComponent<cw::Collider>();
    c.otherBody = other->GetComponent<cw::RigidBody>();
    return c;
  }

  std::unique_ptr<cw::World> world;
  cw::SceneObject* game = nullptr;
  GameManager* gm = nullptr;
  cw::SceneObject* runnerObject = nullptr;
  PlayerScript* runner = nullptr;
  cw::SceneObject* hand = nullptr;
  cw::SceneObject* rotate = nullptr;
  cw::MeshRenderer* field = nullptr;
  InputController* ic = nullptr;
};

}  // namespace contactstest
