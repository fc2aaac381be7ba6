// The analytics service the game reports to: a game-started event (level text) and a game-finished
// event (completed, score, level text), each with a UTC time stamp and the identity of this run.
// Events are appended as one JSON object per line to analytics.jsonl in the data directory, flushed
// per event, and also written to the trace. A file that cannot be written is reported once; events
// then go to the trace only.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace cw {

class Analytics {
 public:
  // Starts a session writing to `dataDir`/analytics.jsonl (an empty path: trace only).
  static bool Open(const std::filesystem::path& dataDir);
  static void Close();

  static void GameStarted(const std::string& levelText);
  static void GameFinished(bool completed, float score, const std::string& levelText);

  // Identity of this run's session (a random UUID, made when the service starts).
  static const std::string& SessionId();
  // The line last written, for the game's own checks and tests.
  static const nlohmann::ordered_json& LastEvent();

 private:
  static void Send(nlohmann::ordered_json event);
};

}  // namespace cw
