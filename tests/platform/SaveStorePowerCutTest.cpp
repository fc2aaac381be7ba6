// The save store through power cuts (PowerCutVfs): the power goes at every changing call of a run of
// writes in turn, the disk keeps one of several possible subsets of what was not yet synced, and the
// store opened afterwards must be whole: nothing moved aside, every key holding the value of its last
// committed write or that of the write under way when the power went, never an older one or none.
#include <iostream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/SaveStore.h"
#include "tests/platform/PowerCutVfs.h"
#include "tests/support/ScratchDir.h"

namespace cw {
namespace {

using test::PowerCutVfs;
using test::ScratchDir;

constexpr const char* kAbsent = "(absent)";

// What each key may read as after the cut.
using Allowed = std::map<std::string, std::set<std::string>>;

std::string Read(SaveStore& s, const std::string& key) {
  if (!s.HasKey(key)) return kAbsent;
  return key == "Notes" ? s.GetString(key, "?") : std::to_string(s.GetInt(key, -1));
}

void Baseline(const ScratchDir& dir, Allowed& allowed) {
  PowerCutVfs uncut(0, 0);  // no cut; and no waiting on the disk's syncs
  SaveStore s(dir.path);
  ASSERT_TRUE(s.IsPersistent());
  ASSERT_TRUE(s.SetInt("Level", 1));
  ASSERT_TRUE(s.SetString("Notes", "first"));
  ASSERT_TRUE(s.SetInt("Coins", 40));
  allowed = {{"Level", {"1"}}, {"Notes", {"first"}}, {"Coins", {"40"}}};
}

// A player's worth of writes: the level counter, a value long enough to need pages of its own, and a
// deletion. Stops at the first write that fails: the machine stopped there. Gives how many succeeded.
int Play(SaveStore& s, Allowed& allowed) {
  if (!s.IsPersistent()) return 0;  // the power went while opening: this run wrote nothing
  int done = 0;
  auto step = [&](const std::string& key, const std::string& value, bool ok) {
    if (ok) allowed[key] = {value};
    else allowed[key].insert(value);  // under way: it may have reached the disk or not
    done += ok;
    return ok;
  };
  for (int i = 0; i < 4; ++i) {
    const std::string notes(4000 + 700 * i, static_cast<char>('a' + i));
    if (!step("Level", std::to_string(2 + i), s.SetInt("Level", 2 + i))) return done;
    if (!step("Notes", notes, s.SetString("Notes", notes))) return done;
    if (i == 2 && !step("Coins", kAbsent, s.DeleteKey("Coins"))) return done;
  }
  return done;
}

TEST(SaveStorePowerCut, EveryCutLeavesTheLastCommittedOrTheInterruptedValue) {
  uint64_t calls = 0;
  {
    ScratchDir dir;
    Allowed allowed;
    Baseline(dir, allowed);
    PowerCutVfs uncut(0, 0);
    {
      SaveStore s(dir.path);
      EXPECT_EQ(Play(s, allowed), 9);
    }
    calls = uncut.Calls();
    EXPECT_FALSE(uncut.Cut());
  }
  ASSERT_GT(calls, 20u) << "every write syncs: the run makes many changing calls";
  std::cout << "[          ] a power cut at each of " << calls << " changing calls, three fates each\n";

  int interruptedWrites = 0;
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    for (uint64_t cutAt = 1; cutAt <= calls; ++cutAt) {
      SCOPED_TRACE("power cut at call " + std::to_string(cutAt) + ", seed " + std::to_string(seed));
      ScratchDir dir;
      Allowed allowed;
      Baseline(dir, allowed);
      {
        PowerCutVfs vfs(cutAt, seed * 100000 + cutAt);
        testing::internal::CaptureStderr();  // the store reports the failed write
        {
          SaveStore s(dir.path);
          interruptedWrites += Play(s, allowed) < 9;
        }
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(vfs.Cut());
        vfs.Settle();
      }
      PowerCutVfs uncut(0, 0);
      testing::internal::CaptureStderr();
      SaveStore after(dir.path);
      const std::string said = testing::internal::GetCapturedStderr();
      ASSERT_TRUE(after.IsPersistent()) << said;
      ASSERT_FALSE(after.MovedAside().has_value()) << said;
      for (const auto& [key, values] : allowed) {
        const std::string got = Read(after, key);
        EXPECT_TRUE(values.count(got)) << key << " reads " << got.substr(0, 40) << " (" << got.size() << " bytes)";
      }
    }
  }
  EXPECT_GT(interruptedWrites, 0);
}

}  // namespace
}  // namespace cw
