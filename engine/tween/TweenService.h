// Holds and advances the running tweens; the world owns one and advances it once per frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace cw {

class TweenService {
 public:
  Tween& Add(std::unique_ptr<Tween> tween);
  void Advance(float dt, float unscaledDt);
  int Kill(const void* target);
  int KillId(int id);
  int KillAll();
  bool IsActiveId(int id) const;
  int CountFor(const void* target) const;
  size_t ActiveCount() const;

 private:
  std::vector<std::unique_ptr<Tween>> tweens;
  size_t killedCount = 0;
};

}  // namespace cw
