/*
 * Runs SaveStore against real files in scratch folders and checks what a later open finds there.
 * Most tests write through one store, let it close or die, sometimes damage or lock the folder,
 * then open another store on the same path. What the store reports on stderr is captured around
 * its construction, because opening is when it loads, moves a bad file aside or falls back to
 * memory. Crash and concurrency tests fork children that leave through _exit, so the parent alone
 * goes on to check results.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <variant>

#include <gtest/gtest.h>

#include "engine/platform/SaveStore.h"
#include "tests/support/ScratchDir.h"

namespace cw {
namespace {

using test::ScratchDir;

// Counts databases moved aside, not files: a name must start with the prefix (rfind at position
// 0), and a "-wal" companion is passed over. So "save.db.damaged-1" beside "save.db.damaged-1-wal"
// gives one entry.
std::vector<std::filesystem::path> DamagedFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("save.db.damaged-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos)
      out.push_back(e.path());
  }
  return out;
}

// Reads raw bytes, whitespace and NULs included, so two results can be compared for exact
// equality. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using Value = std::variant<int32_t, float, std::string, bool>;

// The alternative held by the variant decides which setter and getter the entry goes through, so
// sample integers are spelled int32_t and texts std::string.
struct Entry {
  std::string key;
  Value value;
};

const std::vector<Entry>& SampleEntries() {
  // Values at the edges of each type. 1.0e-40f is subnormal, below the smallest normal float of
  // about 1.18e-38. "Nul" passes its length, 3, because a plain literal would end at the embedded
  // zero. The literal in "Name" is split so that the final e is not taken as another hex digit of
  // the escape.
  static const std::vector<Entry> entries = {
      {"Level", int32_t{7}},
      {"IntMin", std::numeric_limits<int32_t>::min()},
      {"IntMax", std::numeric_limits<int32_t>::max()},
      {"Zero", int32_t{0}},
      {"Pi", 3.14159274f},
      {"Tiny", 1.0e-40f},
      {"NegZero", -0.0f},
      {"Inf", std::numeric_limits<float>::infinity()},
      {"Name", std::string("Ren\xc3\xa9" "e")},
      {"Empty", std::string()},
      {"Nul", std::string("a\0b", 3)},
      {"Long", std::string(100000, 'x')},
      {"VibrateOff", true},
      {"Flag", false},
      {"level", int32_t{-3}},  // keys are case-sensitive: not the same as "Level"
  };
  return entries;
}

void Write(SaveStore& s, const Entry& e) {
  bool ok = std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Each branch is compiled for its own type only, so no value reaches a setter through an
        // implicit conversion. The last branch is bool, the one alternative left.
        if constexpr (std::is_same_v<T, int32_t>) return s.SetInt(e.key, v);
        else if constexpr (std::is_same_v<T, float>) return s.SetFloat(e.key, v);
        else if constexpr (std::is_same_v<T, std::string>) return s.SetString(e.key, v);
        else return s.SetBool(e.key, v);
      },
      e.value);
  EXPECT_TRUE(ok) << e.key;
}

void ExpectStored(SaveStore& s, const Entry& e) {
  SCOPED_TRACE(e.key);
  EXPECT_TRUE(s.HasKey(e.key));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int32_t>) {
          // The defaults passed in this function differ from every sample value, so a key that
          // reads as absent fails the comparison instead of passing by luck.
          EXPECT_EQ(s.GetInt(e.key, 12345), v);
        } else if constexpr (std::is_same_v<T, float>) {
          float got = s.GetFloat(e.key, 12345.0f);
          EXPECT_EQ(got, v);
          // -0.0f == 0.0f holds, so the equality above would accept a lost sign; the sign bit is
          // compared separately.
          EXPECT_EQ(std::signbit(got), std::signbit(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
          EXPECT_EQ(s.GetString(e.key, "default"), v);
        } else {
          // The opposite of the expected value is the default, so both true and false have to come
          // from the store.
          EXPECT_EQ(s.GetBool(e.key, !v), v);
        }
      },
      e.value);
}

TEST(SaveStore, EveryTypeRoundTripsAcrossARestart) {
  ScratchDir dir;
  {
    SaveStore& s = SaveStore::Open(dir.path);
    ASSERT_TRUE(s.IsPersistent());
    EXPECT_EQ(s.FilePath(), dir.path / "save.db");
    for (const auto& e : SampleEntries()) Write(s, e);
    // Kept out of the samples because NaN is unequal to itself, and ExpectStored would fail even
    // on a perfect round trip.
    EXPECT_TRUE(s.SetFloat("NaN", std::numeric_limits<float>::quiet_NaN()));
  }
  // Closing first makes the next Open read the values back from the folder rather than from the
  // instance that wrote them.
  SaveStore::Close();
  SaveStore& s = SaveStore::Open(dir.path);
  ASSERT_TRUE(s.IsPersistent());
  EXPECT_FALSE(s.MovedAside().has_value());
  for (const auto& e : SampleEntries()) ExpectStored(s, e);
  EXPECT_TRUE(std::isnan(s.GetFloat("NaN", 1.0f)));
  SaveStore::Close();
}

TEST(SaveStore, AbsentKeysGiveDefaults) {
  ScratchDir dir;
  SaveStore s(dir.path);
  EXPECT_FALSE(s.HasKey("Level"));
  EXPECT_EQ(s.GetInt("Level", 1), 1);
  EXPECT_EQ(s.GetInt("Coins", 0), 0);
  EXPECT_EQ(s.GetFloat("Volume", 0.5f), 0.5f);
  EXPECT_EQ(s.GetString("Name", "nobody"), "nobody");
  EXPECT_TRUE(s.GetBool("VibrateOff", true));
  EXPECT_FALSE(s.GetBool("VibrateOff", false));
}

TEST(SaveStore, AnotherTypeThanWrittenCountsAsAbsent) {
  ScratchDir dir;
  SaveStore s(dir.path);
  ASSERT_TRUE(s.SetInt("Level", 4));
  EXPECT_TRUE(s.HasKey("Level"));
  // The defaults differ from anything 4 would convert to, so a silent conversion to 4.0 or "4"
  // would show.
  EXPECT_EQ(s.GetFloat("Level", -1.0f), -1.0f);
  EXPECT_EQ(s.GetString("Level", "none"), "none");
  EXPECT_TRUE(s.GetBool("Level", true));
  EXPECT_EQ(s.GetInt("Level", 0), 4);
  // Writing another type replaces the value and its type.
  ASSERT_TRUE(s.SetBool("Level", false));
  // If the old integer had survived beside the bool this would read 4, and if false were converted
  // it would read 0; only absence gives 99.
  EXPECT_EQ(s.GetInt("Level", 99), 99);
  EXPECT_FALSE(s.GetBool("Level", true));
}

TEST(SaveStore, KeysAreCaseSensitiveAndDeleteRemoves) {
  ScratchDir dir;
  SaveStore s(dir.path);
  ASSERT_TRUE(s.SetInt("Coins", 10));
  EXPECT_FALSE(s.HasKey("coins"));
  EXPECT_EQ(s.GetInt("COINS", 0), 0);
  ASSERT_TRUE(s.DeleteKey("Coins"));
  EXPECT_FALSE(s.HasKey("Coins"));
  EXPECT_EQ(s.GetInt("Coins", 3), 3);
  // Deleting a key that does not exist counts as success.
  EXPECT_TRUE(s.DeleteKey("NeverThere"));
}

TEST(SaveStore, GarbageFileIsMovedAsideAndTheStoreStartsEmpty) {
  ScratchDir dir;
  // Lacks the header string that starts every SQLite database, so it cannot be opened as one.
  const std::string garbage(5000, '\x5a');
  { std::ofstream(dir.path / "save.db", std::ios::binary) << garbage; }
  testing::internal::CaptureStderr();
  {
    SaveStore s(dir.path);
    // Fetching the captured text also ends the capture, which is why the second open below starts
    // its own.
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(s.IsPersistent());
    ASSERT_TRUE(s.MovedAside().has_value());
    EXPECT_NE(err.find((dir.path / "save.db").string()), std::string::npos) << err;
    EXPECT_NE(err.find(s.MovedAside()->string()), std::string::npos) << err;
    EXPECT_EQ(ReadFile(*s.MovedAside()), garbage);  // nothing of the old file is lost
    EXPECT_FALSE(s.HasKey("Level"));
    EXPECT_EQ(s.GetInt("Level", 1), 1);
    EXPECT_TRUE(s.SetInt("Level", 2));
  }
  // The replacement is a sound store: no second report, the new value is there.
  testing::internal::CaptureStderr();
  SaveStore again(dir.path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.GetInt("Level", 1), 2);
  // Still one: the second open moved nothing aside.
  EXPECT_EQ(DamagedFiles(dir.path).size(), 1u);
}

TEST(SaveStore, ForeignDatabaseIsMovedAside) {
  ScratchDir dir;
  sqlite3* db = nullptr;
  // A perfectly valid SQLite file, but with another program's table: being readable is not enough
  // to be accepted as a store.
  ASSERT_EQ(sqlite3_open((dir.path / "save.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  testing::internal::CaptureStderr();
  SaveStore s(dir.path);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(s.MovedAside().has_value()) << err;
  EXPECT_TRUE(s.IsPersistent());
  EXPECT_FALSE(s.HasKey("name"));
}

TEST(SaveStore, TruncatedFileIsMovedAside) {
  ScratchDir dir;
  {
    SaveStore s(dir.path);
    // 400 values of 200 bytes are 80,000 bytes of text alone, which is why the size check below
    // can expect more than 40,000 once the store has closed.
    for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
  }
  auto file = dir.path / "save.db";
  auto size = std::filesystem::file_size(file);
  ASSERT_GT(size, 40000u);
  // The header at the front survives the cut while later pages are gone, so this damage differs
  // from the garbage file's.
  std::filesystem::resize_file(file, size / 2);
  testing::internal::CaptureStderr();
  SaveStore s(dir.path);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(s.MovedAside().has_value()) << err;
  EXPECT_FALSE(s.HasKey("key0"));
  EXPECT_TRUE(s.SetInt("Level", 1));
}

TEST(SaveStore, UnwritableDataDirectoryRunsWithoutSaving) {
  ScratchDir dir;
  { std::ofstream(dir.path / "blocker") << "a file where a directory should be"; }
  testing::internal::CaptureStderr();
  // A path below a regular file cannot be created by any user, root included, so this case needs
  // no permission tricks.
  SaveStore s(dir.path / "blocker" / "clearway");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(s.IsPersistent());
  EXPECT_NE(err.find("blocker"), std::string::npos) << err;
  // This run still remembers what it sets.
  EXPECT_TRUE(s.SetInt("Level", 3));
  EXPECT_EQ(s.GetInt("Level", 1), 3);
}

TEST(SaveStore, SaveDbThatIsADirectoryIsLeftAlone) {
  ScratchDir dir;
  // The inner folder makes the directory non-empty and serves as the witness that it was neither
  // moved nor emptied.
  std::filesystem::create_directories(dir.path / "save.db" / "inside");
  testing::internal::CaptureStderr();
  SaveStore s(dir.path);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(s.IsPersistent());
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.path / "save.db" / "inside"));
}

TEST(SaveStore, InstanceIsTheOpenedStore) {
  ScratchDir dir;
  SaveStore& opened = SaveStore::Open(dir.path);
  EXPECT_EQ(&SaveStore::Instance(), &opened);
  SaveStore::Instance().SetInt("Coins", 5);
  SaveStore::Close();
  // Reading 5 after a close shows that the write made through Instance() reached the same folder's
  // file.
  EXPECT_EQ(SaveStore::Open(dir.path).GetInt("Coins", 0), 5);
  SaveStore::Close();
}

// Writes keys k0, k1, ... and, after each write has returned, tells the parent its number.
[[noreturn]] void WriterChild(const std::filesystem::path& dir, int ackFd, const std::string& prefix, int count) {
  // The store is opened here, after the fork, since an SQLite connection must not be carried from
  // parent to child. Exit codes tell the parent what failed: 2 the open, 3 a write, 4 the
  // acknowledgement.
  SaveStore s(dir);
  if (!s.IsPersistent()) _exit(2);
  // A negative count writes until the process is killed.
  for (int i = 0; count < 0 || i < count; ++i) {
    if (!s.SetInt(prefix + std::to_string(i), i)) _exit(3);
    if (!s.SetString(prefix + "s" + std::to_string(i), std::string(300, char('a' + i % 26)))) _exit(3);
    // Sent only after both writes returned, so number i vouches for the integer and the string of
    // round i. An int is far below the size up to which pipe writes are atomic, so the parent
    // never reads half a number. A negative ackFd skips this.
    if (ackFd >= 0 && ::write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
  }
  // Skips destructors, so the store is never closed and its log is left as a crash would leave it;
  // the child also never runs on into the parent's remaining tests.
  _exit(0);
}

TEST(SaveStore, KillingAWriterLeavesEveryCommittedValue) {
  ScratchDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    WriterChild(dir.path, fds[1], "k", -1);
  }
  // The parent's copy of the write end has to go, or the draining loop further down would wait
  // forever instead of seeing the end of the pipe.
  close(fds[1]);
  int last = -1, got = 0;
  while (last < 150 && ::read(fds[0], &got, sizeof got) == sizeof got) last = got;
  kill(child, SIGKILL);  // most likely in the middle of the next write
  int status = 0;
  // Waiting before the final drain means no more numbers can arrive: the pipe then holds the last
  // acknowledgements, followed by its end.
  waitpid(child, &status, 0);
  while (::read(fds[0], &got, sizeof got) == sizeof got) last = got;
  close(fds[0]);
  // A child that failed early closes the pipe and ends the first loop short of 150, which shows up
  // here.
  ASSERT_GE(last, 150);

  testing::internal::CaptureStderr();
  SaveStore s(dir.path);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(s.IsPersistent());
  EXPECT_FALSE(s.MovedAside().has_value()) << err;
  // Checks acknowledged rounds only. Round last + 1 may be present, partly present or missing,
  // depending on where the kill landed.
  for (int i = 0; i <= last; ++i) {
    ASSERT_EQ(s.GetInt("k" + std::to_string(i), -1), i);
    ASSERT_EQ(s.GetString("ks" + std::to_string(i), ""), std::string(300, char('a' + i % 26)));
  }
}

TEST(SaveStore, TwoCopiesWritingAtOnceDoNotCorruptIt) {
  ScratchDir dir;
  const int count = 120;
  pid_t a = fork();
  // WriterChild does not return, so the first child never reaches the second fork. The prefixes
  // keep the two key sets apart.
  if (a == 0) WriterChild(dir.path, -1, "a", count);
  pid_t b = fork();
  if (b == 0) WriterChild(dir.path, -1, "b", count);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  int sa = 0, sb = 0;
  waitpid(a, &sa, 0);
  waitpid(b, &sb, 0);
  // Exit code 0 means that every write of that child succeeded, so contention between the two
  // never surfaced as a failed call.
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
  SaveStore s(dir.path);
  EXPECT_FALSE(s.MovedAside().has_value());
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(s.GetInt("a" + std::to_string(i), -1), i);
    ASSERT_EQ(s.GetInt("b" + std::to_string(i), -1), i);
  }
}


// Makes a folder read-only for as long as it lives: by its mode bits, or, where they bind nobody (a
// test run as root), by the file system's immutable flag. Usable() is false where neither holds.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& dir) : dir(dir) {
    ::chmod(dir.c_str(), 0555);
    // Asks by trying, not by reading the mode bits, since root passes those. When the mode was
    // enough, immutable stays false and the flags are left untouched.
    if (Refuses()) return;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      // Added to the flags just read, so the folder's other attributes are kept.
      flags |= FS_IMMUTABLE_FL;
      immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
  }
  ~ReadOnlyFolder() {
    // The flag is cleared before the mode is restored, because an immutable folder refuses chmod
    // too. Declare this object after its ScratchDir, so that it is undone first.
    if (immutable) {
      int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    ::chmod(dir.c_str(), 0755);
  }
  // Probes again at the time of the call, so it reflects whichever of the two methods took effect.
  bool Usable() const { return Refuses(); }

 private:
  // Tries to create a file and removes it again if that worked, leaving the folder as it was.
  bool Refuses() const {
    const auto probe = dir / "probe";
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }
  std::filesystem::path dir;
  bool immutable = false;
};

TEST(SaveStore, AReadOnlyFolderLoadsTheProgressAndSaysItWillNotBeSaved) {
  ScratchDir dir;
  {
    SaveStore s(dir.path);
    ASSERT_TRUE(s.SetInt("Level", 5));
    ASSERT_TRUE(s.SetBool("VibrateOff", true));
  }
  // Taken after the store has closed, so it is the settled file that the later comparison refers
  // to.
  const std::string before = ReadFile(dir.path / "save.db");
  {
    ReadOnlyFolder readOnly(dir.path);
    if (!readOnly.Usable()) GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    testing::internal::CaptureStderr();
    SaveStore s(dir.path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s.IsReadOnly()) << err;
    EXPECT_FALSE(s.IsPersistent());
    EXPECT_NE(err.find("progress was loaded, but nothing will be saved"), std::string::npos) << err;
    EXPECT_EQ(s.GetInt("Level", 1), 5);
    EXPECT_TRUE(s.GetBool("VibrateOff", false));
    // The run plays on from the loaded values.
    EXPECT_TRUE(s.SetInt("Level", 6));
    EXPECT_EQ(s.GetInt("Level", 1), 6);
  }
  // Compared after the read-only store is gone, so a write made while closing would be caught as
  // well.
  EXPECT_EQ(ReadFile(dir.path / "save.db"), before) << "the file is left as it was";
  SaveStore again(dir.path);
  EXPECT_TRUE(again.IsPersistent());
  // 5, not 6: the value set during the read-only run lived in memory only.
  EXPECT_EQ(again.GetInt("Level", 1), 5);
  EXPECT_TRUE(DamagedFiles(dir.path).empty());
}

TEST(SaveStore, AReadOnlyFolderStillReadsValuesLeftInTheLogByAKilledRun) {
  ScratchDir dir;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) WriterChild(dir.path, -1, "k", 40);  // exits without closing: the log stays
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Guards the premise: with an empty log the reads below would prove nothing about recovering
  // from it.
  ASSERT_GT(std::filesystem::file_size(dir.path / "save.db-wal"), 0u);
  ReadOnlyFolder readOnly(dir.path);
  if (!readOnly.Usable()) GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
  testing::internal::CaptureStderr();
  SaveStore s(dir.path);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(s.IsReadOnly()) << err;
  for (int i = 0; i < 40; ++i) ASSERT_EQ(s.GetInt("k" + std::to_string(i), -1), i) << err;
}

TEST(SaveStore, AReadOnlyFolderWithoutAStoreRunsWithoutSaving) {
  ScratchDir dir;
  ReadOnlyFolder readOnly(dir.path);
  if (!readOnly.Usable()) GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
  testing::internal::CaptureStderr();
  SaveStore s(dir.path);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(s.IsPersistent());
  // With no progress to load this is the plain unsaved mode, distinct from the read-only one,
  // which has loaded a file.
  EXPECT_FALSE(s.IsReadOnly());
  EXPECT_NE(err.find("not saved"), std::string::npos) << err;
  EXPECT_TRUE(s.SetInt("Level", 2));
  EXPECT_EQ(s.GetInt("Level", 1), 2);
}

TEST(SaveStore, AnythingButExactlyTheEntriesTableIsMovedAside) {
  // Every case starts with the same two header values, so the cases differ from one another in
  // their schema alone.
  const std::string header = "PRAGMA application_id=1129790809; PRAGMA user_version=1; ";
  const std::string entries = "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value); ";
  const struct {
    const char* name;
    std::string sql;
  } cases[] = {
      {"an extra NOT NULL column",
       header + "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, owner TEXT NOT NULL);"},
      {"an extra nullable column",
       header + "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, note);"},
      {"no value column", header + "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, val);"},
      {"a key that is not the primary key",
       header + "CREATE TABLE entries (key TEXT NOT NULL, type INTEGER NOT NULL, value);"},
      {"another table beside it", header + entries + "CREATE TABLE cheats (code TEXT);"},
      {"a trigger that refuses writes",
       header + entries + "CREATE TRIGGER no BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT, 'no'); END;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that the count of one damaged file below belongs to this
    // case.
    ScratchDir dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "save.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    testing::internal::CaptureStderr();
    SaveStore s(dir.path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s.MovedAside().has_value()) << err;
    EXPECT_EQ(DamagedFiles(dir.path).size(), 1u);
    EXPECT_TRUE(s.IsPersistent());
    // Shows that nothing of the old schema lingers: the kept trigger would abort this insert, and
    // the extra NOT NULL column would refuse a row that gives it no value.
    EXPECT_TRUE(s.SetInt("Level", 2)) << "every write of the fresh store lands";
  }
  // The store's own shape passes.
  ScratchDir dir;
  { SaveStore first(dir.path); }
  // Guards against a check so strict that the store would reject a file it has just created
  // itself.
  SaveStore second(dir.path);
  EXPECT_FALSE(second.MovedAside().has_value());
}

}  // namespace
}  // namespace cw
