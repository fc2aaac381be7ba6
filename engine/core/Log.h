// The one log: every message the engine, the game and the app write goes through here, with a level
// and the channel that speaks ("save store", "font", "content"). Content messages also name the file
// and the field. Messages below the set level are dropped; the rest go to stderr, or to the sink a
// test installs. Safe to call from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cw {

enum class LogLevel { Debug, Info, Warning, Error, Off };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string channel;  // who speaks; empty for the program itself
  std::string file;     // content file, when there is one
  std::string field;    // field inside that file, when there is one
  std::string message;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Write(LogEntry entry);
  static void Write(LogLevel level, std::string_view channel, std::string_view message);
  static void Debug(std::string_view channel, std::string_view message);
  static void Info(std::string_view channel, std::string_view message);
  static void Warning(std::string_view channel, std::string_view message);
  static void Error(std::string_view channel, std::string_view message);

  // The lowest level written (Info unless --log-level says otherwise); Off writes nothing.
  static void SetLevel(LogLevel level);
  static LogLevel Level();
  static bool Enabled(LogLevel level);

  // Replaces where entries go (empty: stderr) and returns the sink it replaced.
  static Sink SetSink(Sink sink);

  // One line per entry: "clearway: warning: save store: message",
  // "clearway: error: content: Levels/Level01.json: items[2].kind: message".
  static std::string Format(const LogEntry& entry);
  static const char* LevelName(LogLevel level);  // "debug", "info", "warning", "error", "off"
  static std::optional<LogLevel> ParseLevel(std::string_view name);
};

}  // namespace cw
