/*
 * Each wait only notes in the coroutine's promise what must come before it goes on: a time and a
 * frame, or another sequence's id. Resuming is left to the holder of the handle. A Sequence owns
 * its coroutine until Release, so one that is dropped or assigned over frees the frame.
 */
#include "engine/scene/Sequence.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SequenceScheduler.h"

namespace cw {

void Sequence::promise_type::unhandled_exception() {
  // Rethrown only to reach its message; once caught here, the sequence goes to its final suspend
  // as if it had returned.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("sequence", std::string("a timed sequence failed: ") + e.what());
  } catch (...) {
    Log::Error("sequence", "a timed sequence failed");
  }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
  if (this != &other) {
    if (handle) handle.destroy();
    handle = other.handle;
    other.handle = nullptr;
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle) handle.destroy();
}

void Wait::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
  auto& p = h.promise();
  p.waitingFor = 0;
  // A negative or NaN length counts as zero.
  p.resumeAt = Time::time() + (seconds > 0.0f ? seconds : 0.0f);
  p.resumeFrame = Time::frameCount() + 1;
}

void NextFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
  auto& p = h.promise();
  p.waitingFor = 0;
  p.resumeAt = 0.0;
  p.resumeFrame = Time::frameCount() + 1;
}

bool WaitForSequence::await_ready() const noexcept {
  // With no live scene or scheduler nothing can be running, so the wait is skipped.
  Scene* live = Scene::Live();
  SequenceScheduler* s = live ? live->Scheduler() : nullptr;
  return !s || !s->IsSequenceRunning(id);
}

void WaitForSequence::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
  h.promise().waitingFor = id;
}

}  // namespace cw
