// A hidden window with a GL context, for the tests that draw offscreen on the machine's driver. A suite
// opens one in SetUpTestSuite and keeps it for all its cases (making a context is the slow part).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Window.h"

namespace cw::test {

inline Window* OpenOffscreenWindow(int width, int height) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.offscreen = true;
  std::string error;
  Window* window = Window::Create(o, &error).release();
  EXPECT_NE(window, nullptr) << error;
  return window;
}

}  // namespace cw::test
