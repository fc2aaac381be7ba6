#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

using namespace cw;

namespace {
std::vector<std::string> events;

struct Recorder : Component {
  std::string label = "r";
  void OnCreate() override { events.push_back(label + ":create"); }
  void OnEnable() override { events.push_back(label + ":enable"); }
  void OnStart() override { events.push_back(label + ":start"); }
  void OnUpdate() override { events.push_back(label + ":update"); }
  void OnLateUpdate() override { events.push_back(label + ":late"); }
  void OnPhysicsStep() override { events.push_back(label + ":step"); }
  void OnDisable() override { events.push_back(label + ":disable"); }
  void OnDestroy() override { events.push_back(label + ":destroy"); }
};

struct Other : Component {};

// A recorder whose label is known before its creation callback runs.
struct SpawnedRecorder : Recorder {
  SpawnedRecorder() { label = "spawned"; }
};

struct Spawner : Component {
  Ref<SceneObject> made;
  void OnUpdate() override {
    if (!made) {
      made = SceneObject::Create("child");
      made->AddComponent<SpawnedRecorder>();
    }
  }
};

struct SelfDestroyer : Component {
  int updates = 0;
  void OnUpdate() override {
    ++updates;
    SceneObject::Destroy(Owner());
    SceneObject::Destroy(Owner());  // twice is harmless
  }
};

// Frame callbacks by where they are declared: in the type, in a class between it and Component, or
// out of reach; a type with none of them is left out of the frame loop.
struct UpdatesOnly : Component {
  void OnUpdate() override { events.push_back("updates:update"); }
};
struct InheritsUpdate : UpdatesOnly {};
class PrivateStep : public Component {
  void OnPhysicsStep() override { events.push_back("private:step"); }
};

int Count(const std::string& e) {
  int n = 0;
  for (const auto& s : events) n += s == e;
  return n;
}
}  // namespace

TEST(Scene, LifecycleRunsInOrder) {
  World world;
  events.clear();
  auto* o = SceneObject::Create("a");
  o->AddComponent<Recorder>();
  EXPECT_EQ(events, (std::vector<std::string>{"r:create", "r:enable"}));
  world.Frame(1.0f / 60.0f);
  // Start comes before the first physics step and the first update.
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[2], "r:start");
  EXPECT_EQ(events[3], "r:step");
  EXPECT_EQ(events[4], "r:update");
  EXPECT_EQ(events.back(), "r:late");
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Count("r:start"), 1);
  SceneObject::Destroy(o);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(events[events.size() - 2], "r:disable");
  EXPECT_EQ(events.back(), "r:destroy");
}

TEST(Scene, InactiveObjectsRunNothingUntilActivated) {
  World world;
  events.clear();
  auto* parent = SceneObject::Create("p");
  parent->SetActive(false);
  auto* child = SceneObject::Create("c", parent);
  child->AddComponent<Recorder>();
  world.Frame(1.0f / 60.0f);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(child->ActiveInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"r:create", "r:enable"}));
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Count("r:start"), 1);
  EXPECT_EQ(Count("r:update"), 1);
  parent->SetActive(false);
  EXPECT_EQ(events.back(), "r:disable");
}

TEST(Scene, DestructionIsDeferredAndRefsReadEmptyAfterwards) {
  World world;
  auto* root = SceneObject::Create("root");
  auto* kid = SceneObject::Create("kid", root);
  auto* comp = kid->AddComponent<Other>();
  Ref<SceneObject> rootRef = root, kidRef = kid;
  Ref<Other> compRef = comp;
  SceneObject::Destroy(root);
  EXPECT_TRUE(rootRef);  // still there until the end of the frame
  EXPECT_TRUE(kid->IsDestroying());
  EXPECT_EQ(kid->GetComponent<Other>(), nullptr);  // lookups skip what is going
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(kidRef);
  EXPECT_FALSE(compRef);
  EXPECT_TRUE(compRef.IsGone());
  EXPECT_EQ(world.GetScene().ObjectCount(), 0u);
}

TEST(Scene, CreatingAndDestroyingFromCallbacksIsSafe) {
  World world;
  events.clear();
  auto* s = SceneObject::Create("spawner");
  s->AddComponent<Spawner>();
  auto* d = SceneObject::Create("doomed");
  auto* sd = d->AddComponent<SelfDestroyer>();
  Ref<SceneObject> doomed = d;
  (void)sd;
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(doomed);
  EXPECT_EQ(Count("spawned:create"), 1);
  EXPECT_EQ(Count("spawned:update"), 0);  // it starts next frame
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Count("spawned:start"), 1);
  EXPECT_EQ(Count("spawned:update"), 1);
}

TEST(Scene, DisablingAComponentSkipsItsCallbacks) {
  World world;
  events.clear();
  auto* o = SceneObject::Create("a");
  auto* r = o->AddComponent<Recorder>();
  world.Frame(1.0f / 60.0f);
  r->SetEnabled(false);
  EXPECT_EQ(events.back(), "r:disable");
  int updates = Count("r:update");
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Count("r:update"), updates);
  r->SetEnabled(true);
  EXPECT_EQ(events.back(), "r:enable");
}

TEST(Scene, ReparentingKeepsTheWorldPoseUnlessAsked) {
  World world;
  auto* a = SceneObject::Create("a");
  a->transform.SetPosition({10, 0, 0});
  a->transform.SetEuler({0, 90, 0});
  a->transform.SetLocalScale({2, 2, 2});
  auto* b = SceneObject::Create("b");
  b->transform.SetPosition({10, 0, 5});
  b->transform.SetEuler({0, 45, 0});
  b->transform.SetParent(a);
  EXPECT_NEAR(glm::length(b->transform.Position() - Vec3(10, 0, 5)), 0.0f, 1e-4f);
  EXPECT_NEAR(b->transform.Euler().y, 45.0f, 1e-3f);
  EXPECT_NEAR(b->transform.LossyScale().x, 1.0f, 1e-5f);
  // The local position is in the parent's rotated and scaled frame.
  EXPECT_NEAR(glm::length(b->transform.LocalPosition() - Vec3(-2.5f, 0, 0)), 0.0f, 1e-4f);
  // Moving the parent carries the child.
  a->transform.SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(b->transform.Position() - Vec3(0, 0, 5)), 0.0f, 1e-4f);

  auto* c = SceneObject::Create("c");
  c->transform.SetLocalPosition({1, 2, 3});
  c->transform.SetParent(a, false);
  EXPECT_NEAR(glm::length(c->transform.LocalPosition() - Vec3(1, 2, 3)), 0.0f, 1e-5f);
  // Back to the root keeps the world pose.
  Vec3 world0 = c->transform.Position();
  c->transform.SetParent(nullptr);
  EXPECT_NEAR(glm::length(c->transform.Position() - world0), 0.0f, 1e-4f);
}

TEST(Scene, TransformsPointsAndDirectionsBothWays) {
  World world;
  auto* a = SceneObject::Create("a");
  a->transform.SetPose({1, 2, 3}, EulerToQuat({0, 90, 0}));
  Vec3 p = a->transform.TransformPoint({0, 0, 1});
  EXPECT_NEAR(glm::length(p - Vec3(2, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(a->transform.InverseTransformPoint(p) - Vec3(0, 0, 1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(a->transform.Forward() - kRight), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(a->transform.Right() - Vec3(0, 0, -1)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(a->transform.InverseTransformDirection(kRight) - kForward), 0.0f, 1e-5f);
}

TEST(Scene, VersionChangesWhenAnAncestorMoves) {
  World world;
  auto* a = SceneObject::Create("a");
  auto* b = SceneObject::Create("b", a);
  (void)b->transform.Position();
  uint64_t v = b->transform.Version();
  a->transform.SetLocalPosition({1, 0, 0});
  EXPECT_NE(b->transform.Version(), v);
}

TEST(Scene, SiblingOrderAndLookups) {
  World world;
  auto* root = SceneObject::Create("root");
  auto* x = SceneObject::Create("x", root);
  auto* y = SceneObject::Create("y", root);
  auto* z = SceneObject::Create("z", y);
  z->AddComponent<Other>();
  z->SetActive(false);
  x->transform.SetSiblingIndex(1);
  EXPECT_EQ(root->Children()[0], y);
  EXPECT_EQ(root->Children()[1], x);
  EXPECT_EQ(x->transform.SiblingIndex(), 1);
  EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Other>(true), z->GetComponent<Other>());
  auto* top = root->AddComponent<Other>();
  EXPECT_EQ(z->GetComponentInParent<Other>(), z->GetComponent<Other>());
  EXPECT_EQ(y->GetComponentInParent<Other>(), top);
  EXPECT_EQ(root->GetComponentsInChildren<Other>(true).size(), 2u);
  EXPECT_EQ(root->FindPath("y/z"), z);
  EXPECT_NE(x->InstanceId(), y->InstanceId());
}

TEST(Scene, DestroyingManySiblingsAndRootsKeepsTheRestInOrder) {
  World world;
  auto* parent = SceneObject::Create("parent");
  std::vector<SceneObject*> kids, roots;
  for (int i = 0; i < 200; ++i) kids.push_back(SceneObject::Create("k" + std::to_string(i), parent));
  for (int i = 0; i < 200; ++i) roots.push_back(SceneObject::Create("r" + std::to_string(i)));
  // Every other one goes, together with a not yet started component and a whole subtree.
  SceneObject::Create("grandchild", kids[4])->AddComponent<Recorder>();
  for (int i = 0; i < 200; i += 2) {
    SceneObject::Destroy(kids[i]);
    SceneObject::Destroy(roots[i]);
  }
  // A child and its parent in the same frame, the child first: it goes with the parent.
  auto* outer = SceneObject::Create("outer");
  auto* inner = SceneObject::Create("inner", outer);
  inner->AddComponent<Recorder>();
  SceneObject::Destroy(inner);
  SceneObject::Destroy(outer);
  world.Frame(1.0f / 60.0f);
  ASSERT_EQ(parent->Children().size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(parent->Children()[i]->name, "k" + std::to_string(2 * i + 1));
  const auto& live = world.GetScene().RootObjects();
  ASSERT_EQ(live.size(), 101u);  // the parent and the odd roots
  EXPECT_EQ(live[0], parent);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(live[i + 1]->name, "r" + std::to_string(2 * i + 1));
  EXPECT_EQ(world.GetScene().ObjectCount(), 1u + 100u + 100u);
  world.Frame(1.0f / 60.0f);  // nothing freed is started or updated
}

namespace {
// Records when its object's memory is given back (its components go with it).
std::vector<std::string> freed;
struct FreedRecorder : Component {
  std::string label;
  ~FreedRecorder() override { freed.push_back(label); }
};

// A root with a recorder and `kids` children (the first with a recorder of its own), each noting when
// it is freed.
SceneObject* RecordedTree(const std::string& name, size_t kids) {
  auto* root = SceneObject::Create(name);
  root->AddComponent<Recorder>()->label = name;
  root->AddComponent<FreedRecorder>()->label = name;
  for (size_t i = 0; i < kids; ++i) {
    auto* kid = SceneObject::Create(name + std::to_string(i), root);
    kid->AddComponent<FreedRecorder>()->label = name + std::to_string(i);
    if (i == 0) kid->AddComponent<Recorder>()->label = name + "0";
  }
  return root;
}
}  // namespace

TEST(Scene, DestroyingOverFramesLeavesTheSceneAtOnceAndFreesASliceAFrame) {
  World world;
  Scene& scene = world.GetScene();
  const size_t kids = 2 * Scene::kFreedPerFrame + 10;
  SceneObject* root = RecordedTree("level", kids);
  auto* keep = SceneObject::Create("keep");
  world.Frame(1.0f / 60.0f);
  events.clear();
  freed.clear();
  Ref<SceneObject> rootRef = root, kidRef = root->Children()[0];
  Ref<Recorder> recorderRef = root->Children()[0]->GetComponent<Recorder>();

  SceneObject::DestroyOverFrames(root);
  EXPECT_TRUE(rootRef) << "like Destroy, nothing leaves before the end of the frame";
  EXPECT_EQ(root->Children()[0]->GetComponent<Recorder>(), nullptr) << "lookups skip what is going";
  world.Frame(1.0f / 60.0f);

  // Out of the scene as Destroy leaves it: callbacks run once, references empty, out of the tree.
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(kidRef);
  EXPECT_TRUE(recorderRef.IsGone());
  EXPECT_EQ(scene.RootObjects(), std::vector<SceneObject*>{keep});
  EXPECT_EQ(scene.ObjectCount(), 1u);
  for (const std::string label : {"level", "level0"}) {
    EXPECT_EQ(Count(label + ":disable"), 1) << label;
    EXPECT_EQ(Count(label + ":destroy"), 1) << label;
    EXPECT_EQ(Count(label + ":update"), 0) << label << " ran in the frame it was destroyed";
  }
  // The memory goes over the frames after, a slice a frame, every child before its parent.
  EXPECT_TRUE(freed.empty()) << "freed in the frame it left the scene";
  EXPECT_EQ(scene.RetiredCount(), kids + 1);
  size_t frames = 0;
  while (scene.RetiredCount() > 0 && frames < 100) {
    const size_t before = freed.size();
    world.Frame(1.0f / 60.0f);
    ++frames;
    EXPECT_LE(freed.size() - before, Scene::kFreedPerFrame) << "frame " << frames;
    EXPECT_EQ(scene.RetiredCount(), kids + 1 - freed.size());
  }
  EXPECT_EQ(frames, 3u);
  ASSERT_EQ(freed.size(), kids + 1);
  EXPECT_EQ(freed.back(), "level");
  const size_t eventsAfter = events.size();
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(events.size(), eventsAfter) << "nothing of the tree ran while it was being freed";
  EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST(Scene, DestroyingOverFramesMeetsDestroyAndTheWorldsEnd) {
  freed.clear();
  {
    World world;
    Scene& scene = world.GetScene();
    // Under a tree destroyed outright, a subtree destroyed over frames goes at once with it...
    SceneObject* outright = RecordedTree("outright", 3);
    SceneObject::DestroyOverFrames(outright->Children()[1]);
    SceneObject::Destroy(outright);
    // ...and one destroyed outright under a tree destroyed over frames waits with that tree.
    SceneObject* slow = RecordedTree("slow", Scene::kFreedPerFrame + 5);
    SceneObject::Destroy(slow->Children()[2]);
    SceneObject::DestroyOverFrames(slow);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(freed.size(), 4u);
    EXPECT_EQ(scene.RetiredCount(), Scene::kFreedPerFrame + 6);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(scene.RetiredCount(), 6u);
    freed.clear();
  }
  // The world's end frees what is still waiting.
  EXPECT_EQ(freed.size(), 6u);
}

TEST(Scene, FrameLoopCallsOnlyTheCallbacksATypeDeclares) {
  struct Case {
    const TypeInfo& type;
    uint8_t callbacks;
  };
  const Case cases[] = {
      {TypeRegistry::Get<Recorder>(), FrameCallback::kAll},
      {TypeRegistry::Get<Other>(), 0},
      {TypeRegistry::Get<UpdatesOnly>(), FrameCallback::kUpdate},
      {TypeRegistry::Get<InheritsUpdate>(), FrameCallback::kUpdate},
      {TypeRegistry::Get<PrivateStep>(), FrameCallback::kPhysicsStep},
      {TypeRegistry::Get<SpawnedRecorder>(), FrameCallback::kAll},
  };
  for (const Case& c : cases) EXPECT_EQ(int(c.type.frameCallbacks), int(c.callbacks)) << c.type.name;

  World world;
  events.clear();
  auto* o = SceneObject::Create("o");
  o->AddComponent<Other>();
  o->AddComponent<InheritsUpdate>();
  o->AddComponent<PrivateStep>();
  Ref<Other> gone = o->AddComponent<Other>();
  Component::Destroy(gone.Get());
  world.Frame(1.0f / 60.0f);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Count("updates:update"), 2);
  EXPECT_GE(Count("private:step"), 1);
}

TEST(Scene, FrameLoopKeepsCallingAfterSlotsAreCompacted) {
  // Many destroyed components close the gaps in the scene's list; the flags move with their components.
  World world;
  events.clear();
  std::vector<SceneObject*> spare;
  for (int i = 0; i < 200; ++i) {
    spare.push_back(SceneObject::Create("spare"));
    spare.back()->AddComponent<Other>();
  }
  SceneObject::Create("kept")->AddComponent<UpdatesOnly>();
  for (SceneObject* s : spare) SceneObject::Destroy(s);
  world.Frame(1.0f / 60.0f);
  SceneObject::Create("late")->AddComponent<UpdatesOnly>();
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(Count("updates:update"), 3);
}

namespace {
std::vector<int> visits;
struct Numbered : Component {
  int number = 0;
  void OnUpdate() override { visits.push_back(number); }
};
}  // namespace

TEST(Scene, FrameLoopVisitsInCreationOrderAsListsAreTidied) {
  // The frame loop keeps a list per callback. Destroying most of the components that update (but few
  // of all) tidies that list alone; destroying the rest of the scene's components then moves every slot.
  World world;
  std::vector<SceneObject*> quiet, numbered;
  for (int i = 0; i < 2000; ++i) {
    quiet.push_back(SceneObject::Create("quiet"));
    quiet.back()->AddComponent<Other>();
  }
  for (int i = 0; i < 300; ++i) {
    numbered.push_back(SceneObject::Create("numbered"));
    numbered.back()->AddComponent<Numbered>()->number = i;
  }
  auto expectVisits = [&](const std::vector<int>& want, const char* when) {
    visits.clear();
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(visits, want) << when;
  };
  std::vector<int> all(300);
  for (int i = 0; i < 300; ++i) all[i] = i;
  expectVisits(all, "at first");

  std::vector<int> left;
  for (int i = 0; i < 300; ++i) {
    if (i % 5 == 2) left.push_back(i);
    else SceneObject::Destroy(numbered[i]);
  }
  world.Frame(1.0f / 60.0f);  // the destroyed leave at this frame's end
  auto* late = SceneObject::Create("late");
  late->AddComponent<Numbered>()->number = 1000;
  left.push_back(1000);
  expectVisits(left, "after most of them went");

  for (SceneObject* q : quiet) SceneObject::Destroy(q);
  world.Frame(1.0f / 60.0f);
  late->AddComponent<Numbered>()->number = 1001;
  left.push_back(1001);
  expectVisits(left, "after the scene's slots moved");
}
