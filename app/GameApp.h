// Runs the game: opens content, the save store, the analytics log and the trace, loads the start-up
// scene and drives the frame loop until the run ends (window closed, --frames, --seconds, a finished
// --screenshot, or Ctrl-C). Returns the process exit code.
#pragma once

#include "app/CommandLine.h"

namespace cw {

int RunGame(const AppOptions& options);
// The content folder the game uses: --content, else ./content, else the source tree's.
std::string ResolveContentDir(const std::string& requested);

}  // namespace cw
