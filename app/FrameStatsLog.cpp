/*
 * Measures one turn of the app's loop in thread CPU time and wall time and writes it as one JSON
 * line.
 */
#include "app/FrameStatsLog.h"

#include <cstdio>

namespace cw {

bool FrameStatsLog::Open(const std::string& path, std::string* error) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    if (error) *error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

void FrameStatsLog::Begin() {
  cpuStart_ = ThreadCpuMs();
  wallStart_ = WallMs();
  // Cleared for every frame, so that a frame without PresentBegins does not add time counted from
  // an earlier frame's presentStart_.
  presented_ = false;
}

void FrameStatsLog::PresentBegins() {
  presentStart_ = ThreadCpuMs();
  presented_ = true;
}

void FrameStatsLog::End(FrameStats& stats) {
  // Read once, so the presenting time and the frame's total end at the same moment.
  const double cpu = ThreadCpuMs();
  // Presenting is where a GL driver finishes the frame's drawing, so it counts as rendering.
  if (presented_) stats.renderMs += cpu - presentStart_;
  stats.cpuMs = cpu - cpuStart_;
  stats.wallMs = WallMs() - wallStart_;
  if (out_.is_open()) out_ << Line(stats) << '\n';
}

std::string FrameStatsLog::Line(const FrameStats& s) {
  // snprintf cuts off what does not fit, which would lose the closing brace; enlarge the buffer
  // when adding fields.
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "{\"frame\": %lld, \"cpu_ms\": %.3f, \"wall_ms\": %.3f, \"physics_ms\": %.3f, \"logic_ms\": %.3f, "
                "\"render_ms\": %.3f, \"steps\": %d, \"draws\": %d, \"triangles\": %d, \"bodies\": %d, \"awake\": %d}",
                static_cast<long long>(s.frame), s.cpuMs, s.wallMs, s.physicsMs, s.logicMs, s.renderMs, s.steps,
                s.draws, s.triangles, s.bodies, s.awake);
  return buf;
}

}  // namespace cw
