// Timed sequences: C++20 coroutines owned by a component.
//
//   cw::Sequence PlankObstacle::Routine() {
//     co_await cw::Wait(0.5f);      // seconds of game time, never less than one frame
//     co_await cw::NextFrame();
//     co_await otherHandle;         // until another sequence has ended
//   }
//   handle = StartSequence(Routine());
//
// A started sequence runs at once up to its first wait. It ends with its component (destroyed, or its
// object deactivated) and can be stopped one by one or all at once.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

#include "engine/scene/Component.h"

namespace cw {

class Sequence {
 public:
  struct promise_type {
    double resumeAt = 0.0;
    int64_t resumeFrame = 0;
    uint64_t waitingFor = 0;  // a sequence id, 0 for none

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Sequence(Sequence&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();

  // Hands the coroutine over to the scheduler.
  std::coroutine_handle<promise_type> Release() {
    auto h = handle;
    handle = nullptr;
    return h;
  }

 private:
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle(h) {}
  std::coroutine_handle<promise_type> handle;
};

struct Wait {
  explicit Wait(float seconds) : seconds(seconds) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForSequence {
  uint64_t id;
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

inline WaitForSequence operator co_await(SequenceHandle h) { return WaitForSequence{h.id}; }

}  // namespace cw
