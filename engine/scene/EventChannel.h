// A typed event channel: one per event type, on the frame loop's thread.
//
//   struct ScoreEarned { int32_t amount; };
//   cw::EventChannel<ScoreEarned>::Subscribe(this, [this](const ScoreEarned& e) { ... });  // a component
//   cw::EventChannel<ScoreEarned>::SubscribeForRun([](const ScoreEarned& e) { ... });       // the trace, say
//   cw::EventChannel<ScoreEarned>::Publish({5});
//
// A component's subscription lasts as long as the component: it is held through a safe reference and
// dropped once the component is gone, so nobody unsubscribes by hand. Subscriptions for the whole run
// (made at start-up by services such as the trace) come first in every publish, in the order they were
// made; component subscriptions follow in theirs. A handler subscribed while an event is being published
// hears the next one. Publishing from inside a handler is allowed and runs to its end first.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace cw {

template <class E>
class EventChannel {
 public:
  using Handler = std::function<void(const E&)>;

  static void Subscribe(Component* owner, Handler handler) {
    if (!owner || !handler) return;
    State().owned.push_back({Ref<Component>(owner), std::move(handler)});
  }
  static void SubscribeForRun(Handler handler) {
    if (handler) State().forRun.push_back(std::move(handler));
  }
  // Drops the subscriptions `owner` made to this channel (an owner that changes its mind).
  static void Unsubscribe(const Component* owner) {
    for (Owned& s : State().owned) {
      if (s.owner.Get() == owner) s.owner = nullptr;
    }
    Sweep();
  }

  static void Publish(const E& event) {
    Lists& lists = State();
    ++lists.depth;
    // Indexes, not iterators: a handler may subscribe (appending) while this runs.
    const size_t forRun = lists.forRun.size();
    for (size_t i = 0; i < forRun; ++i) lists.forRun[i](event);
    const size_t owned = lists.owned.size();
    for (size_t i = 0; i < owned; ++i) {
      if (Component* owner = lists.owned[i].owner.Get()) {
        (void)owner;
        // Copied: the handler may unsubscribe, and the list must not move under it.
        Handler handler = lists.owned[i].handler;
        handler(event);
      }
    }
    --lists.depth;
    Sweep();
  }

  // Live component subscriptions (tests).
  static size_t SubscriberCount() {
    size_t n = 0;
    for (const Owned& s : State().owned) n += s.owner ? 1 : 0;
    return n;
  }

 private:
  struct Owned {
    Ref<Component> owner;
    Handler handler;
  };
  struct Lists {
    std::vector<Handler> forRun;
    std::vector<Owned> owned;
    int depth = 0;
  };
  static Lists& State() {
    static Lists lists;
    return lists;
  }
  // Removes subscriptions whose owner is gone, once no publish is running.
  static void Sweep() {
    Lists& lists = State();
    if (lists.depth > 0) return;
    std::erase_if(lists.owned, [](const Owned& s) { return !s.owner; });
  }
};

}  // namespace cw
