// What one frame cost, as the game reports it about itself (--frame-stats, the --stats overlay).
// The world times its own phases on the main thread's CPU clock; the physics world counts its bodies
// after each step; the renderer counts what it drew; the app adds the frame's edges (events, present).
#pragma once

#include <cstdint>

namespace cw {

struct FrameStats {
  int64_t frame = 0;
  double cpuMs = 0.0;      // the whole frame on the main thread (CPU time: waits and pacing excluded)
  double wallMs = 0.0;     // the same frame on the wall clock (what a display sees)
  double physicsMs = 0.0;  // the due physics steps with their step callbacks and contact events
  double logicMs = 0.0;    // every-frame callbacks, sequences, tweens, after-every-frame callbacks
  double renderMs = 0.0;   // drawing the scene and interface, and presenting the frame
  int steps = 0;           // physics steps run this frame
  int draws = 0;           // draw calls
  int triangles = 0;
  int bodies = 0;          // rigid bodies in the physics world (after the frame's last step)
  int awake = 0;           // of those, the ones Bullet simulates (kinematic ones included)
};

// Milliseconds of CPU time the calling thread has used (monotonic within the thread).
double ThreadCpuMs();
// Milliseconds on a monotonic wall clock.
double WallMs();

}  // namespace cw
