// The engine services a whole-game test opens before it loads the shipped scene, and closes after:
// quiet content errors over a fresh asset cache, a save store and trace in the test's own folder, no
// analytics file, the clock at normal speed and the shared generator seeded. Closing leaves the asset
// root on the shipped content, as ContentScope does. Header-only, for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/SaveStore.h"
#include "engine/scene/Assets.h"
#include "tests/support/ContentScope.h"

namespace cw::test {

// Opens everything; returns the trace file's path inside `dir`.
inline std::string OpenGameServices(const std::string& contentDir, const std::filesystem::path& dir, uint64_t seed) {
  ContentErrors::SetQuiet(true);
  ContentErrors::Clear();
  Assets::Clear();
  Assets::SetRoot(contentDir);
  SaveStore::Open(dir);
  Analytics::Open({});
  const std::string tracePath = (dir / "trace.jsonl").string();
  Trace::Open(tracePath);
  Time::SetTimeScale(1.0f);
  Random::Seed(seed);
  return tracePath;
}

inline void CloseGameServices() {
  Trace::Close();
  Analytics::Close();
  SaveStore::Close();
  Time::SetTimeScale(1.0f);
  Assets::Clear();
  Assets::SetRoot(ShippedContent());
  ContentErrors::Clear();
  ContentErrors::SetQuiet(false);
}

}  // namespace cw::test
