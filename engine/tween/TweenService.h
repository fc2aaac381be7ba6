// Holds and advances the running tweens; the world owns one and advances it once per frame. The newest
// service alive is the one Tween::Add and the kill calls reach (Live()); with none, a tween is kept by a
// service that never advances, and the mistake is logged once.
#pragma once

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace cw {

class TweenService {
 public:
  // A live service becomes the one Tween::Add reaches until it goes; one that is not stays private.
  explicit TweenService(bool live = true);
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;
  static TweenService* Live();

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
  bool live;
  TweenService* previousLive = nullptr;
};

}  // namespace cw
