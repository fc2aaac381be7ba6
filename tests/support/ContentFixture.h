// A test over the shipped content (see ContentScope.h); `content.Use(...)` switches folders within a test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ContentScope.h"

namespace cw::test {

class ContentFixture : public ::testing::Test {
 protected:
  // Whether a content error names this file and field.
  static bool Reported(const std::string& file, const std::string& field) {
    for (const auto& e : ContentErrors::All()) {
      if (e.file == file && e.field == field) return true;
    }
    return false;
  }

  ContentScope content;
};

}  // namespace cw::test
