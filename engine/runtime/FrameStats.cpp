/*
 * Reads the calling thread's CPU clock and the steady clock as milliseconds; the difference
 * between two readings is what counts.
 */
#include "engine/runtime/FrameStats.h"

#include <chrono>
#include <ctime>

namespace cw {

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace cw
