// The render registry: creation order survives removals, and gaps never show.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

namespace cw {
namespace {

class RenderRegistryTest : public ::testing::Test {
protected:
    World world;

    MeshRenderer* Renderer(int i) {
        return SceneObject::Create("R" + std::to_string(i))->AddComponent<MeshRenderer>();
    }
};

// Destroying many at once (every other one, and a run at the end) keeps the rest in creation order,
// and renderers made afterwards come after them.
TEST_F(RenderRegistryTest, RemovalsKeepCreationOrder) {
    std::vector<MeshRenderer*> made;
    for (int i = 0; i < 1000; ++i) made.push_back(Renderer(i));
    std::vector<MeshRenderer*> kept;
    for (int i = 0; i < 1000; ++i) {
        if (i % 2 == 0 && i < 900) kept.push_back(made[static_cast<size_t>(i)]);
        else SceneObject::Destroy(made[static_cast<size_t>(i)]->Owner());
    }
    world.Frame(0.02f);
    EXPECT_EQ(RenderRegistry<MeshRenderer>::All(), kept);
    MeshRenderer* later = Renderer(2000);
    kept.push_back(later);
    EXPECT_EQ(RenderRegistry<MeshRenderer>::All(), kept);
    // A second round of removals after the gaps were closed still finds each one's slot.
    SceneObject::Destroy(kept.front()->Owner());
    SceneObject::Destroy(later->Owner());
    world.Frame(0.02f);
    kept.erase(kept.begin());
    kept.pop_back();
    EXPECT_EQ(RenderRegistry<MeshRenderer>::All(), kept);
}

// Where nothing draws (a headless run) nobody asks for the list, yet level after level of renderers
// made and destroyed must not stay listed: the list holds at most about twice the live ones.
TEST_F(RenderRegistryTest, GapsCloseWithoutARendererAsking) {
    const size_t before = RenderRegistry<MeshRenderer>::Listed();
    std::vector<MeshRenderer*> kept;
    for (int level = 0; level < 20; ++level) {
        std::vector<MeshRenderer*> made;
        for (int i = 0; i < 1000; ++i) made.push_back(Renderer(i));
        kept.push_back(made.back());  // one piece of each level lives on
        made.pop_back();
        for (MeshRenderer* r : made) SceneObject::Destroy(r->Owner());
        world.Frame(0.02f);
        EXPECT_LE(RenderRegistry<MeshRenderer>::Listed(), before + 2 * (kept.size() + 1000)) << "level " << level;
    }
    EXPECT_EQ(RenderRegistry<MeshRenderer>::All(), kept);
}

// The main camera is the first drawn one in creation order, also after an earlier one is gone.
TEST_F(RenderRegistryTest, MainCameraFollowsCreationOrder) {
    Camera* a = SceneObject::Create("A")->AddComponent<Camera>();
    Camera* b = SceneObject::Create("B")->AddComponent<Camera>();
    Camera* c = SceneObject::Create("C")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), a);
    SceneObject::Destroy(a->Owner());
    world.Frame(0.02f);
    EXPECT_EQ(Camera::Main(), b);
    b->Owner()->SetActive(false);
    EXPECT_EQ(Camera::Main(), c);
    Camera* d = SceneObject::Create("D")->AddComponent<Camera>();
    SceneObject::Destroy(c->Owner());
    world.Frame(0.02f);
    EXPECT_EQ(Camera::Main(), d);
    b->Owner()->SetActive(true);
    EXPECT_EQ(Camera::Main(), b);
}

}  // namespace
}  // namespace cw
