/*
 * Checks how the data directory is chosen from an override, XDG_DATA_HOME or HOME, and that it is
 * created on Resolve. The tests change real environment variables, each through a guard that
 * restores it at the end of its scope.
 */
#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "engine/platform/DataDir.h"
#include "tests/support/ScratchDir.h"

namespace cw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // A null value unsets the variable for the guard's lifetime.
  EnvVar(const char* name, const char* value) : name(name) {
    // Copied into a string, since the pointer from getenv may not survive the setenv below.
    if (const char* old = getenv(name)) saved = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (saved) setenv(name, saved->c_str(), 1);
    else unsetenv(name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
  const char* name;
  std::optional<std::string> saved;
};

TEST(DataDir, XdgDataHomeWins) {
  test::ScratchDir dir;
  EnvVar xdg("XDG_DATA_HOME", dir.path.c_str());
  auto got = DataDir::Resolve();
  EXPECT_EQ(got, dir.path / "clearway");
  EXPECT_TRUE(std::filesystem::is_directory(got));
}

TEST(DataDir, FallsBackToHomeWhenXdgIsUnsetOrRelative) {
  test::ScratchDir dir;
  EnvVar home("HOME", dir.path.c_str());
  // The cast gives the list one element type; a bare nullptr would not deduce with the strings.
  for (const char* value : {static_cast<const char*>(nullptr), "relative/dir", ""}) {
    EnvVar xdg("XDG_DATA_HOME", value);
    EXPECT_EQ(DataDir::Default(), dir.path / ".local" / "share" / "clearway") << (value ? value : "(unset)");
  }
}

TEST(DataDir, OverrideIsCreatedWithItsParents) {
  test::ScratchDir dir;
  auto wanted = dir.path / "a" / "b";
  EXPECT_EQ(DataDir::Resolve(wanted.string()), wanted);
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
}

TEST(DataDir, UncreatableDirectoryIsReportedNotFatal) {
  test::ScratchDir dir;
  { std::ofstream(dir.path / "file") << "x"; }
  testing::internal::CaptureStderr();
  // A regular file stands where the parent directory should be, so creation must fail.
  auto got = DataDir::Resolve((dir.path / "file" / "sub").string());
  std::string err = testing::internal::GetCapturedStderr();
  // The wanted path still comes back although it does not exist.
  EXPECT_EQ(got, dir.path / "file" / "sub");
  EXPECT_NE(err.find("cannot create"), std::string::npos) << err;
}

TEST(DataDir, EmptyOverrideIsReportedAndTheDefaultUsed) {
  test::ScratchDir dir;
  EnvVar xdg("XDG_DATA_HOME", dir.path.c_str());
  testing::internal::CaptureStderr();
  auto got = DataDir::Resolve(std::string());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(got, dir.path / "clearway");
  EXPECT_NE(err.find("--data-dir"), std::string::npos);
}

}  // namespace
}  // namespace cw
