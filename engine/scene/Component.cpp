/*
 * Passes a component's requests on to its scene and scheduler, and calls OnDisable itself when a
 * live one is switched off. Sequences and delayed calls go to the live scene's scheduler,
 * whichever scene the component belongs to.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Scene.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/SequenceScheduler.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"

namespace cw {

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform; }

void Component::SetEnabled(bool on) {
  if (enabled == on) return;
  enabled = on;
  if (!owner || destroying) return;
  Scene& scene = owner->OwnerScene();
  // Only the flag changes while the scene is not live or is being built, or the object is
  // inactive; no callback runs.
  if (!scene.IsLive() || scene.Constructing() || !owner->ActiveInHierarchy()) return;
  if (on) {
    scene.Wake(this);
  } else if (live) {
    // Cleared before the call, so OnDisable cannot run twice for one OnEnable if it changes the
    // flag itself.
    live = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled && owner && owner->ActiveInHierarchy() && !destroying;
}

void Component::Destroy(Component* component) {
  if (!component || component->destroying) return;
  // The flag keeps a component from being queued twice. The owner must be set, as the queue
  // belongs to its scene.
  component->destroying = true;
  component->owner->OwnerScene().QueueDestroy(component);
}

bool Component::CallMethod(const std::string& method) {
  if (!type) return false;
  const MethodInfo* m = type->FindMethod(method);
  if (!m) return false;
  m->call(this);
  return true;
}

namespace {
SequenceScheduler* LiveScheduler() {
  Scene* live = Scene::Live();
  return live ? live->Scheduler() : nullptr;
}
}  // namespace

// With no world there is nothing to run a sequence on: it is dropped, and stopping does nothing.
SequenceHandle Component::StartSequence(Sequence sequence) {
  SequenceScheduler* s = LiveScheduler();
  return s ? s->StartSequence(this, std::move(sequence)) : SequenceHandle{};
}

void Component::StopSequence(SequenceHandle handle) {
  if (SequenceScheduler* s = LiveScheduler()) s->StopSequence(handle);
}

void Component::StopAllSequences() {
  if (SequenceScheduler* s = LiveScheduler()) s->StopAllSequences(this);
}

void Component::Invoke(const std::string& method, float seconds) {
  if (SequenceScheduler* s = LiveScheduler()) s->Invoke(this, method, seconds);
}

}  // namespace cw
