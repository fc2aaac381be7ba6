// Names for parameterised cases, the same on every run. A case type says once how it prints (a
// `PrintTo(const Case&, std::ostream*)` beside it); gtest's "GetParam() =" line and, through
// `cw::test::CaseName`, the test's own name then both read from that instead of raw bytes and pointers.
// Header-only, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace cw::test {

// The printed case as a test name: letters and digits kept, "-" read as "minus", every other run of
// characters one "_".
struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return Sanitised(::testing::PrintToString(info.param), info.index);
  }

  static std::string Sanitised(const std::string& printed, size_t index) {
    std::string out;
    bool gap = false;
    for (char c : printed) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        if (gap && !out.empty()) out += '_';
        out += c;
        gap = false;
      } else if (c == '-') {
        if (!out.empty()) out += '_';
        out += "minus";
        gap = true;
      } else {
        gap = true;
      }
    }
    return out.empty() ? "case" + std::to_string(index) : out;
  }
};

}  // namespace cw::test
