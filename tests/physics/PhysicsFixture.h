// A world with physics, and helpers that build the few objects the physics tests need.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/core/Time.h"
#include "engine/mesh/MeshHolder.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/physics/colliders/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/bodies/RigidBody.h"
#include "engine/physics/colliders/SphereCollider.h"
#include "engine/runtime/World.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/ContentFixture.h"

namespace cw::test {

// Over the shipped content, for the shipped physics settings.
class PhysicsFixture : public ContentFixture {
 protected:
  void SetUp() override {
    world = std::make_unique<World>();
    physics = PhysicsWorld::Get();
  }
  void TearDown() override { world.reset(); }

  // Physics steps through the frame loop, one step per frame.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world->Frame(Time::fixedDeltaTime());
  }

  SceneObject* Box(const std::string& name, Vec3 position, Vec3 size = Vec3(1.0f), bool body = true, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->layer = layer;
    o->transform.SetPosition(position);
    if (body) o->AddComponent<RigidBody>();
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }

  SceneObject* Sphere(const std::string& name, Vec3 position, float radius, bool body = true, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->layer = layer;
    o->transform.SetPosition(position);
    if (body) o->AddComponent<RigidBody>();
    o->AddComponent<SphereCollider>()->radius = radius;
    return o;
  }

  // A static triangle-mesh floor, `size` wide and deep, top face at y = 0.
  SceneObject* MeshGround(float size = 20.0f) {
    SceneObject* o = SceneObject::Create("Ground");
    o->layer = 8;
    auto mesh = std::make_shared<Mesh>();
    const float h = size * 0.5f;
    // Clockwise seen from above (+y) is the front.
    mesh->SetVertices({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    o->AddComponent<MeshHolder>()->sharedMesh = mesh;
    o->AddComponent<MeshCollider>();
    return o;
  }

  std::unique_ptr<World> world;
  PhysicsWorld* physics = nullptr;
};

}  // namespace cw::test
