// The frame loop and everything that lives for a run: the live scene, the clock, the engine systems,
// the timed sequences and delayed calls, and the tween service. One world is current at a time.
//
// Each frame, in order: input; the due physics steps (each: components' OnPhysicsStep, the step, then
// contact and trigger callbacks); OnUpdate; timed sequences and delayed calls resume; tweens advance;
// OnLateUpdate; drawing (scene, then interface); destroyed objects are removed.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/runtime/EngineSystem.h"
#include "engine/runtime/FrameStats.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/SequenceScheduler.h"

namespace cw {

class Scene;
class TweenService;

class World : public SequenceScheduler {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  Scene& GetScene() { return *scene; }
  TweenService& Tweens() { return *tweens; }

  // Advances one frame by `unscaledDt` seconds of real time (capped by the clock's maximum).
  void Frame(float unscaledDt);
  // A frame of a paused game: real time passes (unscaled time, frame count) and the engine systems
  // take input and draw, so the interface answers and the last picture stays; game time stands still
  // and no component, physics step, timed sequence or tween runs.
  void PausedFrame(float unscaledDt);
  // Frames of exactly `dt` until `seconds` of unscaled time have passed.
  void RunFor(float seconds, float dt = 1.0f / 60.0f);
  int PhysicsStepsLastFrame() const { return stepsLastFrame; }
  // The figures of the frame being run or just run (systems and the app add theirs), and of the one
  // before it, complete (what an overlay drawn during a frame can show).
  FrameStats& Stats() { return stats; }
  const FrameStats& PreviousStats() const { return previousStats; }

  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systemsByType[std::type_index(typeid(T))] = raw;
    systems.push_back(std::move(system));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    auto it = systemsByType.find(std::type_index(typeid(T)));
    return it == systemsByType.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Lets go of every asset nothing holds, then of what each system keeps for objects and assets now
  // gone (the renderer's GPU copies); called before the heap gives its freed pages back.
  void ReleaseUnused();

  // Timed sequences (see Sequence.h); Component::StartSequence and friends call these.
  SequenceHandle StartSequence(Component* owner, Sequence sequence) override;
  void StopSequence(SequenceHandle handle) override;
  void StopAllSequences(Component* owner) override;
  bool IsSequenceRunning(uint64_t id) const override;
  size_t SequenceCount() const { return byId.size(); }
  void Invoke(Component* owner, const std::string& method, float seconds) override;

  // Frame phases, public for benchmarks and tools.
  void ResumeSequences();

 private:
  struct SequenceEntry {
    uint64_t id;
    Component* owner;
    std::coroutine_handle<Sequence::promise_type> handle;
    bool running = false;
    bool stopped = false;
  };
  struct DelayedCall {
    Ref<Component> owner;
    std::string method;
    double dueTime;
    int64_t dueFrame;
  };
  void Resume(SequenceEntry& e);
  void Finish(SequenceEntry& e);
  bool Due(const Sequence::promise_type& p) const;
  void PhysicsStep();

  std::unique_ptr<Scene> scene;
  std::unique_ptr<TweenService> tweens;
  std::vector<std::unique_ptr<EngineSystem>> systems;
  std::unordered_map<std::type_index, EngineSystem*> systemsByType;
  std::vector<std::unique_ptr<SequenceEntry>> sequences;
  std::unordered_map<uint64_t, SequenceEntry*> byId;
  std::vector<DelayedCall> delayed;
  uint64_t nextSequenceId = 1;
  size_t finishedEntries = 0;
  int stepsLastFrame = 0;
  FrameStats stats, previousStats;
  World* previous = nullptr;
};

}  // namespace cw
