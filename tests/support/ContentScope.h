// The content a test or benchmark reads: the asset cache over one content folder (the shipped content/
// unless told otherwise), content errors collected without printing. On leaving, the cache is emptied,
// the errors cleared and printed again, and the root is back on the shipped content, so no test sees
// what another loaded. Header-only, for tests and benchmarks.
#pragma once

#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Assets.h"

namespace cw::test {

// The content the game ships with, from the source tree.
inline std::string ShippedContent() { return CW_SOURCE_DIR "/content"; }
#ifdef CW_TEST_CONTENT_DIR
// The shipped content with the tests' own levels, tracks and scenes laid over it.
inline std::string TestContent() { return CW_TEST_CONTENT_DIR; }
#endif

class ContentScope {
 public:
  explicit ContentScope(const std::string& root = ShippedContent()) {
    ContentErrors::SetQuiet(true);
    ContentErrors::Clear();
    Use(root);
  }
  ~ContentScope() {
    Assets::Clear();
    Assets::SetRoot(ShippedContent());
    ContentErrors::Clear();
    ContentErrors::SetQuiet(false);
  }
  ContentScope(const ContentScope&) = delete;
  ContentScope& operator=(const ContentScope&) = delete;

  // Another folder from here on, over an empty cache and no errors so far.
  void Use(const std::string& root) {
    Assets::Clear();
    Assets::SetRoot(root);
    ContentErrors::Clear();
  }
};

}  // namespace cw::test
