// The window's size, place and fullscreen state between runs, and the window's icon.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/WindowIcon.h"
#include "app/WindowPlacement.h"
#include "engine/platform/SaveStore.h"
#include "engine/render/DisplayOptions.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

// Opens the one shared SaveStore on a scratch directory for a test's lifetime. The directory name
// depends only on the process id, so two of these must not be alive at once.
struct Store {
  fs::path dir = fs::temp_directory_path() / ("cw_placement_" + std::to_string(::getpid()));
  Store() {
    // A directory left by an earlier process with the same id would otherwise supply saved values
    // to a test that expects none.
    fs::remove_all(dir);
    SaveStore::Open(dir);
  }
  ~Store() {
    SaveStore::Close();
    fs::remove_all(dir);
  }
  SaveStore& operator*() { return SaveStore::Instance(); }
};

TEST(WindowPlacement, TheNextRunOpensWhereTheLastWasLeft) {
  Store store;
  DisplayOptions fresh;
  WindowPlacement::Restore(fresh, *store);
  EXPECT_EQ(fresh.width, 540);
  EXPECT_EQ(fresh.height, 960);
  EXPECT_FALSE(fresh.x);
  EXPECT_FALSE(fresh.fullscreen);

  WindowPlacement::Save({720, 1280, 100, 50, false}, *store);
  // Reopening makes Restore read what reached the disk. The fixture stays usable because operator*
  // asks for the instance on each call.
  SaveStore::Close();
  SaveStore::Open(store.dir);
  DisplayOptions next;
  WindowPlacement::Restore(next, *store);
  EXPECT_EQ(next.width, 720);
  EXPECT_EQ(next.height, 1280);
  // Stops the test here if either is unset, since both are dereferenced next.
  ASSERT_TRUE(next.x && next.y);
  EXPECT_EQ(*next.x, 100);
  EXPECT_EQ(*next.y, 50);
  EXPECT_FALSE(next.fullscreen);

  // Left in fullscreen: the next run fills the screen again, and keeps the size to come back to.
  WindowPlacement::Save({720, 1280, 100, 50, true}, *store);
  DisplayOptions again;
  WindowPlacement::Restore(again, *store);
  EXPECT_TRUE(again.fullscreen);
  EXPECT_EQ(again.width, 720);
}

TEST(WindowPlacement, TheCommandLineWinsAndBadSavedValuesAreLeftOut) {
  Store store;
  WindowPlacement::Save({720, 1280, 100, 50, true}, *store);
  DisplayOptions sized;
  sized.width = 800;
  sized.height = 600;
  sized.sizeGiven = true;
  WindowPlacement::Restore(sized, *store);
  EXPECT_EQ(sized.width, 800);
  EXPECT_FALSE(sized.fullscreen) << "--window asks for a window";
  DisplayOptions headless;
  headless.headless = true;
  WindowPlacement::Restore(headless, *store);
  EXPECT_EQ(headless.width, 540) << "headless runs keep the size they were given";

  // Size and place are judged in turn: a bad size also drops a good place (10, 10), while a bad
  // place leaves 600x900 standing. A slightly negative x such as -20 is still kept.
  struct Case {
    int w, h, x, y;
    bool sizeKept, placeKept;
  } cases[] = {
      {0, 960, 10, 10, false, false},
      {540, 99999, 10, 10, false, false},
      {600, 900, 10, 999999, true, false},
      {600, 900, -20, 30, true, true},
  };
  // Writing the keys directly puts the bad values in front of Restore without going through Save.
  for (const auto& c : cases) {
    (*store).SetInt("WindowWidth", c.w);
    (*store).SetInt("WindowHeight", c.h);
    (*store).SetInt("WindowX", c.x);
    (*store).SetInt("WindowY", c.y);
    (*store).SetBool("WindowFullscreen", false);
    DisplayOptions o;
    WindowPlacement::Restore(o, *store);
    EXPECT_EQ(o.width, c.sizeKept ? c.w : 540) << c.w << "x" << c.h;
    EXPECT_EQ(o.x.has_value(), c.placeKept) << c.x << ", " << c.y;
  }
}

TEST(WindowIcon, TheHandInWhiteOnOrangeWithRoundCorners) {
  const int size = 64;
  const auto icon = MakeWindowIcon(size);
  ASSERT_EQ(icon.size(), static_cast<size_t>(size * size * 4));
  // Rows follow one another at four bytes a pixel, so pixel(3, 32) starts at byte (32 * 64 + 3) *
  // 4 = 8204.
  auto pixel = [&](int x, int y) { return &icon[(static_cast<size_t>(y) * size + x) * 4]; };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "the corner is cut round";
  EXPECT_EQ(pixel(3, size / 2)[3], 255);
  EXPECT_EQ(pixel(3, size / 2)[0], 0xFF);
  EXPECT_EQ(pixel(3, size / 2)[2], 0x1C) << "orange at the edge";
  int white = 0;
  for (int y = 0; y < size; ++y) {
    // The third byte tells the colours apart: near 0xFF in white, 0x1C in the orange.
    for (int x = 0; x < size; ++x) white += pixel(x, y)[2] > 0xF0;
  }
  EXPECT_GT(white, size * size / 10) << "the hand shows";
}

}  // namespace
