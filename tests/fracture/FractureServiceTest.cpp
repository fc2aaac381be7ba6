/*
 * Checks how a mesh object is cut into rigid pieces, broken apart and cleaned up. The fixture
 * builds one vase under a level object, and the tests follow a set order: set the Fracturable's
 * fields, step the world so the pieces are prepared, break, then step on and read the pieces'
 * bodies, meshes and transforms. Breaking hides the vase and shows pieces that already exist, so
 * settings go in before the first step. The last test calls Prepare itself instead of stepping.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/fracture/FracturePiece.h"
#include "engine/fracture/FractureService.h"
#include "engine/render/MeshRenderer.h"
#include "tests/physics/PhysicsFixture.h"

namespace cw::test {

class FractureServiceTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    PhysicsFixture::SetUp();
    // A fixed seed makes whatever draws from Random repeat from run to run.
    Random::Seed(77);
    level = SceneObject::Create("Level");
    vase = SceneObject::Create("Vase", level);
    vase->layer = 10;
    vase->tag = "Vase";
    // Position, turn and scale all differ from identity, so a piece left in the wrong space would
    // land or measure differently.
    vase->transform.SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    vase->transform.SetRotation(EulerToQuat(Vec3(0.0f, 40.0f, 0.0f)));
    vase->transform.SetLocalScale(Vec3(2.0f));
    // The profile starts and ends on the axis, at heights 0 and 1.4, so the turned shape is closed
    // and its volume can be compared with that of its pieces.
    vase->AddComponent<MeshHolder>()->sharedMesh = Primitives::Lathe(
        {{0, 0}, {0.3f, 0}, {0.5f, 0.4f}, {0.45f, 0.9f}, {0.2f, 1.2f}, {0.3f, 1.4f}, {0, 1.4f}}, 32);
    material = std::make_shared<Material>();
    vase->AddComponent<MeshRenderer>()->sharedMaterials = {material};
    vase->AddComponent<MeshCollider>()->convex = true;
    fracturable = vase->AddComponent<Fracturable>();
    fracturable->pieces = 12;
    fracturable->totalMass = 6.0f;
  }

  SceneObject* level = nullptr;
  SceneObject* vase = nullptr;
  Fracturable* fracturable = nullptr;
  std::shared_ptr<Material> material;
};

TEST_F(FractureServiceTest, PreparedPiecesWaitInactiveAndKeepTheVolume) {
  Steps(1);  // prepared before the first frame
  ASSERT_TRUE(fracturable->IsPrepared());
  SceneObject* root = fracturable->PiecesRoot();
  // The pieces hang under the vase's parent, not the vase, so hiding or destroying the vase does
  // not take them along.
  EXPECT_EQ(root->Parent(), level);
  EXPECT_FALSE(root->ActiveSelf());
  ASSERT_EQ(root->Children().size(), 12u);
  double volume = 0.0;
  float mass = 0.0f;
  for (SceneObject* p : root->Children()) {
    EXPECT_EQ(p->layer, 10);
    // The layer is copied from the vase, but its tag is not.
    EXPECT_EQ(p->tag, "Untagged");
    ASSERT_NE(p->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(p->GetComponent<MeshRenderer>()->sharedMaterials.front(), material);
    EXPECT_TRUE(p->GetComponent<MeshCollider>()->convex);
    // Both sums use mesh volumes, which leave out the transforms, so the vase's scale of 2 needs
    // no correction.
    volume += p->GetComponent<MeshHolder>()->sharedMesh->Volume();
    mass += p->GetComponent<RigidBody>()->mass;
  }
  const double original = vase->GetComponent<MeshHolder>()->sharedMesh->Volume();
  EXPECT_NEAR(volume, original, original * 0.01);
  // totalMass is shared out among the pieces; the 12 here average 0.5 each.
  EXPECT_NEAR(mass, 6.0f, 1e-3f);
}

TEST_F(FractureServiceTest, BreakShowsPiecesInPlaceAndExplodes) {
  // Without gravity, the blast alone decides which way the pieces move.
  physics->SetGravity(Vec3(0.0f));
  Steps(1);
  // Half the vase's height of 1.4. Scaled by 2 and moved, with a turn that is only about y, it
  // lies at (1, 3.4, 3).
  const Vec3 centre = vase->transform.TransformPoint(Vec3(0.0f, 0.7f, 0.0f));
  auto pieces = FractureService::Explode(*vase, 50.0f, centre, 10.0f);
  ASSERT_EQ(pieces.size(), 12u);
  EXPECT_FALSE(vase->ActiveSelf());
  EXPECT_TRUE(fracturable->IsBroken());
  EXPECT_TRUE(FractureService::Break(*vase).empty());  // once only
  // In place: the pieces' volume-weighted centre is the vase's.
  Vec3 sum(0.0f);
  double total = 0.0;
  for (SceneObject* p : pieces) {
    EXPECT_TRUE(p->ActiveInHierarchy());
    EXPECT_EQ(p->transform.LossyScale(), Vec3(2.0f));
    const double v = p->GetComponent<MeshHolder>()->sharedMesh->Volume();
    sum += p->transform.Position() * static_cast<float>(v);
    total += v;
  }
  const Vec3 middle = sum / static_cast<float>(total);
  const Vec3 expected = vase->transform.TransformPoint(Vec3(0.0f, 0.0f, 0.0f));
  // Only x and z are compared: the expected point is the vase's base at (1, 2, 3), which shares
  // the centre's axis but not its height.
  EXPECT_NEAR(middle.x, expected.x, 0.15f);
  EXPECT_NEAR(middle.z, expected.z, 0.15f);
  Steps(1);
  for (SceneObject* p : pieces) {
    const Vec3 away = p->transform.Position() - centre;
    // A positive dot product means the piece moves away from the blast centre; the speed itself is
    // not checked.
    EXPECT_GT(glm::dot(p->GetComponent<RigidBody>()->Velocity(), away), 0.0f) << p->name;
  }
}

TEST_F(FractureServiceTest, PiecesTakeTheBodysVelocityAndGoAfterTheirLifetime) {
  physics->SetGravity(Vec3(0.0f));
  auto* body = vase->AddComponent<RigidBody>();
  // With gravity off for both the world and the body, the velocity set below reaches the break
  // unchanged.
  body->useGravity = false;
  fracturable->pieceLifetime = 1.0f;
  fracturable->destroyOriginal = true;
  Steps(1);
  body->SetVelocity(Vec3(0.0f, 0.0f, 4.0f));
  auto pieces = FractureService::Break(*vase);
  ASSERT_FALSE(pieces.empty());
  for (SceneObject* p : pieces) EXPECT_NEAR(p->GetComponent<RigidBody>()->Velocity().z, 4.0f, 1e-4f);
  Steps(1);
  // The one child left is the root of the pieces.
  EXPECT_TRUE(level->Children().size() == 1u);  // the vase went at the end of the frame
  // One step plus 0.9 s stays just short of the 1 s lifetime; the further 0.2 s below passes it,
  // and then the root goes too.
  world->RunFor(0.9f);
  ASSERT_EQ(level->Children().size(), 1u);
  EXPECT_LT(pieces.front()->transform.LocalScale().x, 2.0f);  // shrinking in its last half second
  world->RunFor(0.2f);
  EXPECT_TRUE(level->Children().empty());
}

// Pieces that fall away from where they broke leave the physics and fall on as they fell: each
// frame a little faster by gravity, with no jump in speed where the physics lets them go.
TEST_F(FractureServiceTest, PiecesFallingAwayFinishTheirFallWithoutThePhysics) {
  // Long enough to outlast the frames recorded below, so no piece shrinks or vanishes while it is
  // measured.
  fracturable->pieceLifetime = 5.0f;
  fracturable->pieceFallAway = 1.0f;
  Steps(1);
  auto pieces = FractureService::Break(*vase);
  ASSERT_FALSE(pieces.empty());
  const auto inPhysics = [](SceneObject* p) {
    return p->GetComponent<RigidBody>()->IsEnabled() && p->GetComponent<MeshCollider>()->IsEnabled();
  };
  std::vector<std::vector<float>> heights(pieces.size());
  // -1 means still in the physics; only the first frame out of it is recorded.
  std::vector<int> leftAt(pieces.size(), -1);
  for (int frame = 0; frame < 72; ++frame) {
    Steps(1);
    for (size_t i = 0; i < pieces.size(); ++i) {
      heights[i].push_back(pieces[i]->transform.Position().y);
      if (leftAt[i] < 0 && !inPhysics(pieces[i])) leftAt[i] = frame;
    }
  }
  const float dt = Time::fixedDeltaTime();
  // For example, a gravity of -9.81 with steps of 1/60 s gives about -0.0027.
  const float gain = physics->Gravity().y * dt * dt;  // the change in each frame's fall
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::vector<float>& y = heights[i];
    // Being above 10 also keeps the indexes k - 1 and k - 2 valid below.
    ASSERT_GT(leftAt[i], 10) << pieces[i]->name;  // not before it fell the 1 it may
    EXPECT_LT(y[leftAt[i] - 1], y[0] - 0.5f) << pieces[i]->name;
    const int k = leftAt[i];
    // The frame of the hand-over is allowed twenty times the error of the later ones, as its
    // difference still includes heights that came from the physics.
    EXPECT_NEAR((y[k] - y[k - 1]) - (y[k - 1] - y[k - 2]), gain, 2e-3f) << pieces[i]->name << ": where it left";
    for (int f = k + 1; f < static_cast<int>(y.size()); ++f) {
      EXPECT_NEAR((y[f] - y[f - 1]) - (y[f - 1] - y[f - 2]), gain, 1e-4f) << pieces[i]->name << " frame " << f;
    }
  }
}

// Without a fall-away distance a piece stays a body however far it falls.
TEST_F(FractureServiceTest, PiecesWithoutAFallAwayDistanceStayBodies) {
  fracturable->pieceLifetime = 5.0f;
  Steps(1);
  auto pieces = FractureService::Break(*vase);
  ASSERT_FALSE(pieces.empty());
  std::vector<float> startY;
  for (SceneObject* p : pieces) startY.push_back(p->transform.Position().y);
  // A second of free fall from rest at 9.81 covers about 4.9, well past the 3 asked for below.
  world->RunFor(1.0f);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_TRUE(pieces[i]->GetComponent<RigidBody>()->IsEnabled()) << pieces[i]->name;
    EXPECT_LT(pieces[i]->transform.Position().y, startY[i] - 3.0f) << pieces[i]->name;
  }
}

// Pieces that keep to their own share a set of their object's; another object's pieces have another
// set, and pieces of an object without the flag meet every body (set 0).
TEST_F(FractureServiceTest, PiecesThatKeepToTheirOwnShareASetOfTheirObjects) {
  fracturable->piecesKeepToTheirOwn = true;
  SceneObject* other = SceneObject::Create("Other", level);
  // All the objects share one mesh, so the sets can differ only by object and flags, not by shape.
  other->AddComponent<MeshHolder>()->sharedMesh = vase->GetComponent<MeshHolder>()->sharedMesh;
  auto* otherFracturable = other->AddComponent<Fracturable>();
  otherFracturable->piecesKeepToTheirOwn = true;
  SceneObject* plain = SceneObject::Create("Plain", level);
  plain->AddComponent<MeshHolder>()->sharedMesh = vase->GetComponent<MeshHolder>()->sharedMesh;
  plain->AddComponent<Fracturable>();
  Steps(1);
  // Breaks the object and gathers the distinct sets of its pieces. An object breaks only once, so
  // each can be passed here once.
  const auto sets = [](SceneObject& o) {
    std::set<int32_t> found;
    for (SceneObject* p : FractureService::Break(o)) found.insert(p->GetComponent<RigidBody>()->debrisSet);
    return found;
  };
  SceneObject* loner = SceneObject::Create("Loner", level);
  loner->AddComponent<MeshHolder>()->sharedMesh = vase->GetComponent<MeshHolder>()->sharedMesh;
  auto* lonerFracturable = loner->AddComponent<Fracturable>();
  lonerFracturable->piecesKeepToTheirOwn = true;
  lonerFracturable->piecesMeetEachOther = false;
  // The loner was created after the first step, so it gets a frame of its own before it is broken.
  Steps(1);
  const std::set<int32_t> mine = sets(*vase), theirs = sets(*other), plainSets = sets(*plain);
  const std::set<int32_t> loners = sets(*loner);
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_GT(*mine.begin(), 0);
  EXPECT_GT(*theirs.begin(), 0);
  EXPECT_NE(*mine.begin(), *theirs.begin());
  // This also fails if no pieces came out, since the set would then be empty.
  EXPECT_EQ(plainSets, std::set<int32_t>{0});
  // Pieces that do not meet each other each have a set of their own, none shared with the others.
  EXPECT_GT(loners.size(), 1u);
  // As many distinct sets as pieces means that no two pieces share one.
  EXPECT_EQ(loners.size(), lonerFracturable->PiecesRoot()->Children().size());
  EXPECT_EQ(loners.count(0), 0u);
  EXPECT_EQ(loners.count(*mine.begin()) + loners.count(*theirs.begin()), 0u);
}

TEST_F(FractureServiceTest, ObjectWithoutMeshCannotBreak) {
  SceneObject* empty = SceneObject::Create("Empty", level);
  // With no mesh on the object or below it, preparing fails, and breaking returns nothing and
  // leaves the object visible.
  EXPECT_FALSE(FractureService::Prepare(*empty));
  EXPECT_TRUE(FractureService::Break(*empty).empty());
  EXPECT_TRUE(empty->ActiveSelf());
  // A mesh on a child is found, and given default settings.
  SceneObject* child = SceneObject::Create("Shell", empty);
  child->AddComponent<MeshHolder>()->sharedMesh = Primitives::Box(Vec3(1.0f));
  // The earlier failure does not stick: the same object can be prepared once it has a mesh. The
  // count asked for here sets the number of pieces.
  EXPECT_TRUE(FractureService::Prepare(*empty, 4));
  EXPECT_EQ(FractureService::Find(*empty)->PiecesRoot()->Children().size(), 4u);
}

}  // namespace cw::test
