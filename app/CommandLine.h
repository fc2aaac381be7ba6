// The `clearway` command line: what to run, for how long, where content and saves live, and what to
// write out. Parse never exits; it returns a message naming the bad argument instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/DisplayOptions.h"

namespace cw {

// The smallest --fixed-dt: ten thousand frames a second of game time.
constexpr float kMinFixedDt = 1e-4f;

struct AppOptions {
  DisplayOptions display;
  std::string contentDir;             // empty: "content" beside the executable's source tree or cwd
  std::optional<std::string> dataDir;  // save store and analytics log
  std::optional<uint64_t> seed;
  std::optional<float> fixedDt;       // seconds per frame, exactly; kMinFixedDt .. 1
  std::optional<int64_t> frames;      // stop after this many frames
  std::optional<double> seconds;      // stop after this much unscaled time
  std::string tracePath;
  std::string frameStatsPath;         // one JSON line per frame (see FrameStatsLog.h)
  std::string dumpScenePath;
  std::optional<double> dumpSceneAt;  // seconds; none: at the end of the run
  std::string inputScript;            // scripted touches (see InputScript.h)
  std::string scene = "Scenes/Main";
  LogLevel logLevel = LogLevel::Info;  // the lowest level of message written
  std::string level;                  // --level NAME|N: play this level, leave the saved progress alone
  std::optional<std::string> autoplay;  // --autoplay[=SKILL]: the skill the game plays itself at
  bool checkContent = false;
  bool help = false;
};

struct ParseResult {
  AppOptions options;
  std::string error;  // empty when the command line is sound
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace cw
