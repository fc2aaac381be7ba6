// clearway: the game and its tools. See --help, and the README for the whole command line.
#include <iostream>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/platform/Memory.h"

int main(int argc, char** argv) {
  cw::RegisterAppTypes();
  std::vector<std::string> args(argv + 1, argv + argc);
  cw::ParseResult parsed = cw::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    cw::Log::Error("", parsed.error);
    return 2;
  }
  const cw::AppOptions& o = parsed.options;
  cw::Log::SetLevel(o.logLevel);
  if (o.help) {
    std::cout << cw::UsageText();
    return 0;
  }
  if (o.checkContent) {
    return cw::CheckContent(cw::ResolveContentDir(o.contentDir), std::cout) == 0 ? 0 : 1;
  }
  // Set before the GL driver starts its threads; a headless run has no driver blocks to keep out of the heap.
  if (!o.display.headless) cw::Memory::KeepHeapLean();
  return cw::RunGame(o);
}
