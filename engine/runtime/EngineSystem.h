// A piece of the engine that takes part in every frame (physics, input, rendering, the interface).
// The world calls the hooks in the frame's order; see World.h.
#pragma once

namespace cw {

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnInput() {}                 // first thing in a frame
  virtual void OnPhysicsStep(float) {}      // after the components' OnPhysicsStep, once per step
  virtual void OnAfterPhysicsStep() {}      // contact and trigger events of the step
  virtual void OnBeforeRender() {}          // after every-frame callbacks, before drawing
  virtual void OnRender() {}                // draw the scene, then the interface
  virtual void OnEndOfFrame() {}            // after destroyed objects are removed
  virtual void OnReleaseUnused() {}         // let go of what is kept for objects and assets now gone
};

}  // namespace cw
