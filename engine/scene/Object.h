// Base of everything that lives in a scene: scene objects and components. Each has an identity that is
// unique for the run and a life token that safe references (Ref<T>) watch.
#pragma once

#include <cstdint>
#include <memory>

namespace cw {

class Object;

// Shared between an object and the references to it; `target` is cleared when the object is removed.
struct LifeToken {
  Object* target = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int32_t InstanceId() const { return instanceId; }
  const std::shared_ptr<LifeToken>& Token() const { return token; }

 private:
  friend class Scene;
  // References read as empty from here on, as if the object were gone (the scene retires objects it
  // frees a few frames later).
  void LetReferencesGo() { token->target = nullptr; }

  int32_t instanceId;
  std::shared_ptr<LifeToken> token;
};

}  // namespace cw
