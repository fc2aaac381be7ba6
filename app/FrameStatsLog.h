// --frame-stats FILE: one JSON line per frame with what it cost, for benchmarks and for looking at a
// hitch after the fact. The app marks the frame's edges around World::Frame; the world, the physics
// world and the renderer fill in the rest (see engine/runtime/FrameStats.h).
#pragma once

#include <fstream>
#include <string>

#include "engine/runtime/FrameStats.h"

namespace cw {

class FrameStatsLog {
 public:
  // Opens the file for writing; false (and *error naming the file) when it cannot be written.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return out_.is_open(); }

  // Around one turn of the app's loop: Begin before reading events, PresentBegins after World::Frame,
  // End after presenting. End completes `stats` (the world's, for this frame) and writes its line.
  void Begin();
  void PresentBegins();
  void End(FrameStats& stats);

  // The line written for `stats` (no newline).
  static std::string Line(const FrameStats& stats);

 private:
  std::ofstream out_;
  double cpuStart_ = 0.0, wallStart_ = 0.0, presentStart_ = 0.0;
  bool presented_ = false;
};

}  // namespace cw
