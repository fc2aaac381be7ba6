// A test component that records the contact callbacks it receives, and may act inside them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/colliders/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"

namespace cw::test {

// Each callback raises its counter, then writes to the log if there is one; begin and enter run
// their optional hook last, so a hook already sees its own contact counted and logged.
class Recorder : public Component {
 public:
  static void Reflect(TypeBuilder<Recorder>&) {}

  // Not owned: the vector must outlive every callback that may still arrive.
  std::vector<std::string>* log = nullptr;  // shared by several recorders, in delivery order
  int begins = 0, enters = 0, stays = 0, exits = 0;
  // Written by begin alone, so it means nothing while begins is 0.
  Collision last;
  std::function<void(const Collision&)> onBegin;
  std::function<void(Collider&)> onEnter;

  void OnCollisionBegin(const Collision& c) override {
    ++begins;
    last = c;
    Note("begin", c.other ? c.other->name : "?");
    if (onBegin) onBegin(c);
  }
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    Note("enter", other.Owner()->name);
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(Collider& other) override {
    ++stays;
    Note("stay", other.Owner()->name);
  }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    Note("exit", other.Owner()->name);
  }

 private:
  void Note(const char* what, const std::string& other) {
    // Owner first: Box beginning contact with Floor gives "Box begin Floor".
    if (log) log->push_back(Owner()->name + " " + what + " " + other);
  }
};

}  // namespace cw::test
