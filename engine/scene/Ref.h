// A safe reference to a scene object or component: reads as empty (nullptr) once the target has been
// removed from the scene. Anything kept past a frame is held through one of these.
#pragma once

#include <memory>

#include "engine/scene/Object.h"

namespace cw {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : token(target ? static_cast<const Object*>(target)->Token() : nullptr) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return token && token->target ? static_cast<T*>(token->target) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  // True when the reference was set to something that has since gone.
  bool IsGone() const { return token && !token->target; }
  void Reset() { token.reset(); }

 private:
  std::shared_ptr<LifeToken> token;
};

}  // namespace cw
