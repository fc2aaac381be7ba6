// A component of which one instance is reached from anywhere. The engine holds that instance through
// a safe reference, so it reads as none once the instance is gone; nobody keeps a raw pointer to it.
//
// The one rule: the first instance to call RegisterInstance() (from its OnCreate) becomes the instance;
// a later one removes its own scene object and does nothing more. The instance gives its place up when
// it is destroyed. A type reached this way derives from SingletonComponent<Type> and may offer a front
// door to it as a static member:
//
//   class UIManager : public cw::SingletonComponent<UIManager> {
//    public:
//     static constexpr cw::InstanceDoor<UIManager> instance{};   // UIManager::instance->SwitchToCanvas(...)
//     void OnCreate() override { if (!RegisterInstance()) return; ... }
//   };
//
// A type may also derive through a base that is the singleton (GameManager is the game's GameState):
// its door names both, cw::InstanceDoor<GameManager, GameState>.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace cw {

template <class T>
class SingletonComponent : public Component {
 public:
  // The instance, or none.
  static T* Instance() { return Slot().Get(); }
  bool IsInstance() const { return Slot().Get() == this; }

  // Called when an instance is destroyed; a derived OnDestroy calls it too.
  void OnDestroy() override { UnregisterInstance(); }

  // True when this component is (now) the instance. Otherwise another one is, and this component's
  // scene object is removed (deferred, with everything on it). OnCreate calls it; so may code that
  // sets up an instance on an inactive object (whose OnCreate has not run).
  bool RegisterInstance() {
    T* current = Slot().Get();
    if (current && current != this) {
      SceneObject::Destroy(Owner());
      return false;
    }
    Slot() = static_cast<T*>(this);
    return true;
  }
  void UnregisterInstance() {
    if (IsInstance()) Slot().Reset();
  }

 private:
  static Ref<T>& Slot() {
    static Ref<T> slot;
    return slot;
  }
};

// Reads as the instance of T (a T*, none when there is none): a front door that holds nothing itself.
// A type that derives from SingletonComponent<S> through a base S (which other code reaches without
// knowing T) names that base: InstanceDoor<T, S>.
template <class T, class S = T>
struct InstanceDoor {
  T* Get() const { return static_cast<T*>(SingletonComponent<S>::Instance()); }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
};

}  // namespace cw
