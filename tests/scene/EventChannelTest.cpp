// The typed event channel: who hears an event, in what order, and that a component's subscription
// ends with the component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/EventChannel.h"
#include "engine/runtime/World.h"
#include "engine/scene/SceneObject.h"

using namespace cw;

namespace {

// Checks delivery through channels that are reached by event type alone, not through a World.
// Components and ownerless handlers subscribe, Publish calls them in turn, and the handlers write
// to one shared list that the tests compare. Each test destroys its objects and runs a frame, so
// their subscriptions are gone before the next test. The counts on Pong depend on that, and so the
// subscriber that stays for the run is put on Ping.
struct Ping {
  int value = 0;
};
struct Pong {
  int value = 0;
};

struct Listener : Component {};

// The handlers reach this list without capturing it. It outlives each test, so SetUp has to empty
// it.
std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

class EventChannelTest : public testing::Test {
 protected:
  void SetUp() override { Heard().clear(); }
  World world;
};

TEST_F(EventChannelTest, RunSubscribersHearFirstThenComponentsInTheirOrder) {
  SceneObject* o = SceneObject::Create("Listeners");
  auto* a = o->AddComponent<Listener>();
  auto* b = o->AddComponent<Listener>();
  // b subscribes before a although it was added second, so the expected b1, a1 shows the order of
  // subscribing, not the order on the object.
  EventChannel<Ping>::Subscribe(b, [](const Ping& e) { Heard().push_back("b" + std::to_string(e.value)); });
  EventChannel<Ping>::Subscribe(a, [](const Ping& e) { Heard().push_back("a" + std::to_string(e.value)); });
  // A run subscription has no owner whose end would remove it. The static makes this happen once
  // per process, so repeating the test does not add a second run1.
  static bool once = [] {
    EventChannel<Ping>::SubscribeForRun([](const Ping& e) { Heard().push_back("run" + std::to_string(e.value)); });
    return true;
  }();
  (void)once;
  EventChannel<Ping>::Publish({1});
  EXPECT_EQ(Heard(), (std::vector<std::string>{"run1", "b1", "a1"}));
  // Another type is another channel.
  EventChannel<Pong>::Publish({2});
  EXPECT_EQ(Heard().size(), 3u);
  SceneObject::Destroy(o);
  world.Frame(1.0f / 60.0f);
}

TEST_F(EventChannelTest, AComponentsSubscriptionEndsWithTheComponent) {
  SceneObject* o = SceneObject::Create("Listener");
  auto* l = o->AddComponent<Listener>();
  EventChannel<Pong>::Subscribe(l, [](const Pong&) { Heard().push_back("heard"); });
  EXPECT_EQ(EventChannel<Pong>::SubscriberCount(), 1u);
  EventChannel<Pong>::Publish({});
  SceneObject::Destroy(o);
  world.Frame(1.0f / 60.0f);  // removed at the end of the frame
  EventChannel<Pong>::Publish({});
  EXPECT_EQ(Heard().size(), 1u);
  EXPECT_EQ(EventChannel<Pong>::SubscriberCount(), 0u);

  // Subscribing a null owner or an empty handler does nothing.
  EventChannel<Pong>::Subscribe(nullptr, [](const Pong&) { Heard().push_back("never"); });
  SceneObject* p = SceneObject::Create("Other");
  // Here the owner is real and only the handler is empty; the Publish below must pass it by.
  EventChannel<Pong>::Subscribe(p->AddComponent<Listener>(), nullptr);
  EventChannel<Pong>::Publish({});
  EXPECT_EQ(Heard().size(), 1u);
  SceneObject::Destroy(p);
  world.Frame(1.0f / 60.0f);
}

TEST_F(EventChannelTest, HandlersMayPublishSubscribeAndUnsubscribeWhileAnEventRuns) {
  SceneObject* o = SceneObject::Create("Listeners");
  auto* first = o->AddComponent<Listener>();
  auto* second = o->AddComponent<Listener>();
  auto* late = o->AddComponent<Listener>();
  EventChannel<Pong>::Subscribe(first, [first, late](const Pong& e) {
    Heard().push_back("first" + std::to_string(e.value));
    // The nested Publish calls this same handler with 2. Without this condition it would publish
    // again without end.
    if (e.value == 1) {
      // Heard from the next event on, not this one.
      EventChannel<Pong>::Subscribe(late, [](const Pong& p) { Heard().push_back("late" + std::to_string(p.value)); });
      EventChannel<Pong>::Publish({2});  // runs to its end inside this handler
      EventChannel<Pong>::Unsubscribe(first);
    }
  });
  EventChannel<Pong>::Subscribe(second, [](const Pong& e) { Heard().push_back("second" + std::to_string(e.value)); });
  EventChannel<Pong>::Publish({1});
  // Event 1 reaches first, which sends 2 to first, second and late before second hears 1. late
  // joined during event 1, so there is no late1.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"first1", "first2", "second2", "late2", "second1"}));
  Heard().clear();
  EventChannel<Pong>::Publish({3});
  EXPECT_EQ(Heard(), (std::vector<std::string>{"second3", "late3"}));
  SceneObject::Destroy(o);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(EventChannel<Pong>::SubscriberCount(), 0u);
}

}  // namespace
