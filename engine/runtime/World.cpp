/*
 * Runs the game frame by frame: Frame advances the shared ClockState, then takes systems,
 * components, sequences and tweens through a fixed order, timing the phases. A sequence lives in
 * an entry owned by `sequences`, and `byId` points to it until it finishes. StartSequence runs it
 * to its first wait and ResumeSequences carries it on once Due agrees. Finished entries stay as
 * empty slots until a later sweep, so indexes and references hold while callbacks start or stop
 * sequences.
 */
#include "engine/runtime/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/tween/TweenService.h"

namespace cw {

namespace {
World* current = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// Worlds nest: the one that was current becomes current again on destruction, so they must be
// destroyed in reverse order. The clock starts afresh here and is not restored afterwards.
World::World() : previous(current) {
  Time::State() = ClockState{};
  current = this;
  scene = std::make_unique<Scene>(true);
  scene->SetScheduler(this);
  tweens = std::make_unique<TweenService>();
}

// The scene is cleared while the sequences, tweens and systems still exist. Suspended coroutines
// are destroyed by hand, since a coroutine handle does not own its frame.
World::~World() {
  scene->Clear();
  for (auto& e : sequences) {
    if (e->handle) e->handle.destroy();
  }
  sequences.clear();
  byId.clear();
  tweens.reset();
  systems.clear();
  scene.reset();
  current = previous;
}

World* World::Current() { return current; }

void World::PhysicsStep() {
  ClockState& c = Time::State();
  c.inPhysicsStep = true;
  scene->RunPendingStarts();
  scene->ForEachLiveComponent(FrameCallback::kPhysicsStep, [](Component& comp) { comp.OnPhysicsStep(); });
  for (auto& s : systems) s->OnPhysicsStep(c.fixedDeltaTime);
  // A second loop, so that every system has stepped before the first one delivers events.
  for (auto& s : systems) s->OnAfterPhysicsStep();
  c.inPhysicsStep = false;
}

void World::ReleaseUnused() {
  Assets::ReleaseUnused();
  for (auto& s : systems) s->OnReleaseUnused();
}

void World::Frame(float unscaledDt) {
  ClockState& c = Time::State();
  // Capped before scaling, so one long stall cannot owe a flood of physics steps.
  c.unscaledDeltaTime = std::clamp(unscaledDt, 0.0f, c.maximumDeltaTime);
  c.deltaTime = c.unscaledDeltaTime * c.timeScale;
  c.unscaledTime += c.unscaledDeltaTime;
  c.time += c.deltaTime;
  ++c.frameCount;

  // Body counts stay as the last step left them; the rest is this frame's own.
  previousStats = stats;
  stats = FrameStats{c.frameCount};
  stats.bodies = previousStats.bodies;
  stats.awake = previousStats.awake;
  const double start = ThreadCpuMs();

  for (auto& s : systems) s->OnInput();

  stepsLastFrame = 0;
  const double physicsStart = ThreadCpuMs();
  // Whole steps only; the remainder carries over. With a step of 0.02 and time gone from 0 to
  // 0.05, steps run at 0.02 and 0.04, and 0.01 is left for the next frame. The epsilon keeps
  // rounding from putting off a step that is due.
  while (c.fixedTime + c.fixedDeltaTime <= c.time + kTimeEpsilon) {
    c.fixedTime += c.fixedDeltaTime;
    PhysicsStep();
    ++stepsLastFrame;
  }
  const double logicStart = ThreadCpuMs();
  stats.physicsMs = logicStart - physicsStart;
  stats.steps = stepsLastFrame;

  scene->RunPendingStarts();
  scene->ForEachLiveComponent(FrameCallback::kUpdate, [](Component& comp) { comp.OnUpdate(); });
  ResumeSequences();
  tweens->Advance(c.deltaTime, c.unscaledDeltaTime);
  // Components waiting to start since OnUpdate get OnStart before their first OnLateUpdate.
  scene->RunPendingStarts();
  scene->ForEachLiveComponent(FrameCallback::kLateUpdate, [](Component& comp) { comp.OnLateUpdate(); });
  const double renderStart = ThreadCpuMs();
  stats.logicMs = renderStart - logicStart;
  for (auto& s : systems) s->OnBeforeRender();
  for (auto& s : systems) s->OnRender();
  const double end = ThreadCpuMs();
  stats.renderMs = end - renderStart;
  scene->RemoveDestroyed();
  for (auto& s : systems) s->OnEndOfFrame();
  stats.cpuMs = ThreadCpuMs() - start;
}

void World::PausedFrame(float unscaledDt) {
  ClockState& c = Time::State();
  c.unscaledDeltaTime = std::clamp(unscaledDt, 0.0f, c.maximumDeltaTime);
  c.deltaTime = 0.0f;
  c.unscaledTime += c.unscaledDeltaTime;
  ++c.frameCount;
  for (auto& s : systems) s->OnInput();
  for (auto& s : systems) s->OnBeforeRender();
  for (auto& s : systems) s->OnRender();
  scene->RemoveDestroyed();
  for (auto& s : systems) s->OnEndOfFrame();
}

void World::RunFor(float seconds, float dt) {
  // `dt` must be above zero, or unscaled time never reaches the end. The epsilon keeps rounding in
  // the summed times from adding a frame.
  double end = Time::unscaledTime() + seconds - kTimeEpsilon;
  while (Time::unscaledTime() < end) Frame(dt);
}

SequenceHandle World::StartSequence(Component* owner, Sequence sequence) {
  auto h = sequence.Release();
  if (!h) return {};
  if (!owner || owner->IsDestroying() || !owner->Owner() || !owner->Owner()->OwnerScene().IsLive()) {
    h.destroy();
    return {};
  }
  auto entry = std::make_unique<SequenceEntry>();
  entry->id = nextSequenceId++;
  entry->owner = owner;
  entry->handle = h;
  SequenceEntry* e = entry.get();
  sequences.push_back(std::move(entry));
  byId[e->id] = e;
  ++owner->runningSequences;
  uint64_t id = e->id;
  Resume(*e);  // runs up to its first wait
  return {id};
}

bool World::Due(const Sequence::promise_type& p) const {
  // A wait on another sequence ends when its id leaves `byId`, whether it finished or was stopped.
  // Otherwise both the frame and the time must have come.
  if (p.waitingFor) return !IsSequenceRunning(p.waitingFor);
  return Time::frameCount() >= p.resumeFrame && Time::time() + kTimeEpsilon >= p.resumeAt;
}

void World::Resume(SequenceEntry& e) {
  // Destroying a coroutine while it executes is undefined, so a stop from inside only sets
  // `stopped`, and Finish follows once it suspends.
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (e.stopped || e.handle.done()) Finish(e);
}

void World::Finish(SequenceEntry& e) {
  if (!e.handle) return;
  e.handle.destroy();
  e.handle = nullptr;
  byId.erase(e.id);
  if (e.owner && e.owner->runningSequences > 0) --e.owner->runningSequences;
  e.owner = nullptr;
  ++finishedEntries;
}

void World::StopSequence(SequenceHandle handle) {
  auto it = byId.find(handle.id);
  if (it == byId.end()) return;
  SequenceEntry& e = *it->second;
  e.stopped = true;
  if (!e.running) Finish(e);
}

void World::StopAllSequences(Component* owner) {
  if (!owner || owner->runningSequences == 0) return;
  for (auto& e : sequences) {
    if (e->handle && e->owner == owner) {
      e->stopped = true;
      if (!e->running) Finish(*e);
    }
  }
}

bool World::IsSequenceRunning(uint64_t id) const { return byId.count(id) > 0; }

void World::ResumeSequences() {
  size_t n = sequences.size();  // sequences started during this pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    SequenceEntry& e = *sequences[i];
    if (!e.handle || e.stopped || e.running) continue;
    if (!Due(e.handle.promise())) continue;
    Resume(e);
  }
  // Sweeping waits until more than 32 slots are empty and they make up over half the list: 33 of
  // 60 are swept, 33 of 70 stay.
  if (finishedEntries > 32 && finishedEntries * 2 > sequences.size()) {
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(), [](const auto& e) { return !e->handle; }),
                    sequences.end());
    finishedEntries = 0;
  }

  if (!delayed.empty()) {
    // Due calls are moved out first, because a called method may use Invoke and grow `delayed`
    // under the iterator.
    std::vector<DelayedCall> due;
    for (auto it = delayed.begin(); it != delayed.end();) {
      if (Time::frameCount() >= it->dueFrame && Time::time() + kTimeEpsilon >= it->dueTime) {
        due.push_back(std::move(*it));
        it = delayed.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due) {
      if (Component* c = d.owner.Get(); c && !c->IsDestroying()) {
        if (!c->CallMethod(d.method)) {
          Log::Error("world", "delayed call of unknown method \"" + d.method + "\"");
        }
      }
    }
  }
}

void World::Invoke(Component* owner, const std::string& method, float seconds) {
  // The next frame is the earliest, even for zero or negative seconds.
  delayed.push_back({owner, method, Time::time() + std::max(0.0f, seconds), Time::frameCount() + 1});
}

}  // namespace cw
