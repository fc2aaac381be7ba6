/*
 * Filters log entries by level and delivers each one to a single sink or to stderr. The short
 * helpers build a LogEntry and pass it to Write(LogEntry), which holds one mutex while it compares
 * levels and delivers. SetLevel, Level and SetSink take the same mutex, so a change never lands in
 * the middle of a message.
 */
#include "engine/core/Log.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace cw {

namespace {

// Indexed by the numeric value of LogLevel, so the order must match the enum; ParseLevel casts the
// index back to a level.
constexpr std::array<const char*, 5> kLevelNames = {"debug", "info", "warning", "error", "off"};

struct LogState {
  std::mutex mutex;
  LogLevel level = LogLevel::Info;
  Log::Sink sink;
};

// Built on first use, so a message logged while other statics are still being constructed finds a
// live mutex.
LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
  auto i = static_cast<size_t>(level);
  return i < kLevelNames.size() ? kLevelNames[i] : "?";
}

std::optional<LogLevel> Log::ParseLevel(std::string_view name) {
  for (size_t i = 0; i < kLevelNames.size(); ++i) {
    if (name == kLevelNames[i]) return static_cast<LogLevel>(i);
  }
  return std::nullopt;
}

std::string Log::Format(const LogEntry& e) {
  std::string line = "clearway: ";
  line += LevelName(e.level);
  line += ": ";
  // An empty part is skipped along with its colon.
  for (const std::string* part : {&e.channel, &e.file, &e.field}) {
    if (part->empty()) continue;
    line += *part;
    line += ": ";
  }
  line += e.message;
  return line;
}

void Log::Write(LogEntry entry) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Off is the highest value, so the comparison alone would let an entry marked Off through.
  if (entry.level == LogLevel::Off || entry.level < s.level) return;
  if (s.sink) {
    // The sink runs with the mutex held, so it must not call back into Log: std::mutex is not
    // recursive.
    s.sink(entry);
    return;
  }
  std::string line = Format(entry);
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void Log::Write(LogLevel level, std::string_view channel, std::string_view message) {
  Write(LogEntry{level, std::string(channel), {}, {}, std::string(message)});
}

void Log::Debug(std::string_view channel, std::string_view message) { Write(LogLevel::Debug, channel, message); }
void Log::Info(std::string_view channel, std::string_view message) { Write(LogLevel::Info, channel, message); }
void Log::Warning(std::string_view channel, std::string_view message) { Write(LogLevel::Warning, channel, message); }
void Log::Error(std::string_view channel, std::string_view message) { Write(LogLevel::Error, channel, message); }

void Log::SetLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.level = level;
}

LogLevel Log::Level() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  return s.level;
}

bool Log::Enabled(LogLevel level) { return level != LogLevel::Off && level >= Level(); }

Log::Sink Log::SetSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // After the swap the parameter holds the previous sink, which the caller can install again
  // later.
  std::swap(s.sink, sink);
  return sink;
}

}  // namespace cw
