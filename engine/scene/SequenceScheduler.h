// What a component's timed sequences and delayed calls run on. The world implements it and hands it to
// its live scene, so the scene layer starts and stops sequences without knowing the frame loop above it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace cw {

class Sequence;

class SequenceScheduler {
 public:
  virtual SequenceHandle StartSequence(Component* owner, Sequence sequence) = 0;
  virtual void StopSequence(SequenceHandle handle) = 0;
  virtual void StopAllSequences(Component* owner) = 0;
  virtual bool IsSequenceRunning(uint64_t id) const = 0;
  virtual void Invoke(Component* owner, const std::string& method, float seconds) = 0;

 protected:
  ~SequenceScheduler() = default;
};

}  // namespace cw
