/*
 * Writes events as JSON lines to one file, each stamped with the frame and time from the clock.
 * Whether the file is open is the only state, and Write does nothing without it.
 */
#include "engine/core/Trace.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace cw {

namespace {
std::FILE* traceFile = nullptr;
}

bool Trace::Open(const std::string& path) {
  // Releases an earlier file first; if the new one then fails to open, tracing is off.
  Close();
  traceFile = std::fopen(path.c_str(), "w");
  if (!traceFile) {
    Log::Error("trace", "cannot write the trace file '" + path + "'");
    return false;
  }
  return true;
}

void Trace::Close() {
  if (traceFile) std::fclose(traceFile);
  traceFile = nullptr;
}

bool Trace::Enabled() { return traceFile != nullptr; }

void Trace::Write(std::string_view event, const nlohmann::json& fields) {
  if (!traceFile) return;
  nlohmann::json line = {{"frame", Time::frameCount()}, {"t", Time::time()}, {"event", event}};
  if (fields.is_object()) {
    // Copied after the standard keys, so a field named "frame", "t" or "event" replaces the
    // standard value.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  // Invalid UTF-8 is replaced; the default handler would throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), traceFile);
  std::fflush(traceFile);
}

}  // namespace cw
