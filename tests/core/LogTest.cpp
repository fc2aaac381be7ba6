// The log: levels filter, content entries carry file and field, and every entry reaches the sink.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"

namespace cw {
namespace {

// Collects log entries for one test by replacing the global sink, and puts the earlier sink and
// level back when it goes, so that tests do not affect each other.
struct Captured {
  std::vector<LogEntry> entries;
  Log::Sink previous;
  LogLevel level;
  Captured() : level(Log::Level()) {
    // The sink holds a pointer to this object, so a Captured must stay where it was built; the
    // destructor body removes the sink before `entries` is destroyed.
    previous = Log::SetSink([this](const LogEntry& e) { entries.push_back(e); });
  }
  ~Captured() {
    Log::SetSink(previous);
    Log::SetLevel(level);
  }
};

TEST(Log, WritesOnlyAtOrAboveTheLevel) {
  Captured log;
  // A level lets itself and everything more severe through: at Warning, the warning and the error
  // are written, so 2.
  struct Case {
    LogLevel set;
    size_t written;  // of one debug, info, warning and error message
  } cases[] = {{LogLevel::Debug, 4}, {LogLevel::Info, 3}, {LogLevel::Warning, 2}, {LogLevel::Error, 1},
               {LogLevel::Off, 0}};
  for (const auto& c : cases) {
    log.entries.clear();
    Log::SetLevel(c.set);
    Log::Debug("test", "d");
    Log::Info("test", "i");
    Log::Warning("test", "w");
    Log::Error("test", "e");
    EXPECT_EQ(log.entries.size(), c.written) << Log::LevelName(c.set);
    // Error is logged last, so it ends the list at every level but Off, which leaves nothing to
    // look at.
    if (!log.entries.empty()) {
      EXPECT_EQ(log.entries.back().message, "e");
    }
  }
}

TEST(Log, LevelNamesReadBack) {
  for (auto level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
    EXPECT_EQ(Log::ParseLevel(Log::LevelName(level)), level);
  }
  // Unknown names give an empty optional, leaving the caller to decide what to do instead of
  // picking a level for him.
  EXPECT_FALSE(Log::ParseLevel("verbose").has_value());
  EXPECT_FALSE(Log::ParseLevel("").has_value());
}

TEST(Log, LinesNameLevelChannelFileAndField) {
  // The parts are level, channel, file, field and message. An empty one disappears together with
  // its colon, so no line shows ": :".
  EXPECT_EQ(Log::Format({LogLevel::Warning, "save store", "", "", "moved aside"}),
            "clearway: warning: save store: moved aside");
  EXPECT_EQ(Log::Format({LogLevel::Error, "content", "Levels/L.json", "items[2].kind", "unknown kind"}),
            "clearway: error: content: Levels/L.json: items[2].kind: unknown kind");
  EXPECT_EQ(Log::Format({LogLevel::Error, "", "", "", "bad option"}), "clearway: error: bad option");
}

TEST(Log, ContentErrorsGoThroughTheLogOnceWithFileAndField) {
  Captured log;
  Log::SetLevel(LogLevel::Info);
  ContentErrors::Clear();
  ContentErrors::Report("Levels/L.json", "items[0]", "no kind");
  // The same file, field and message again: it must add no second entry to the log.
  ContentErrors::Report("Levels/L.json", "items[0]", "no kind");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].level, LogLevel::Error);
  EXPECT_EQ(log.entries[0].channel, "content");
  EXPECT_EQ(log.entries[0].file, "Levels/L.json");
  EXPECT_EQ(log.entries[0].field, "items[0]");
  EXPECT_EQ(log.entries[0].message, "no kind");

  // Quiet collects for --check-content without writing.
  ContentErrors::SetQuiet(true);
  // A different field makes this a new error, not a repeat. It raises the count to 2 while the log
  // stays at one entry.
  ContentErrors::Report("Levels/L.json", "items[1]", "no kind");
  ContentErrors::SetQuiet(false);
  EXPECT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(ContentErrors::Count(), 2u);
  // The collected errors are global, so they are emptied for whichever test runs next.
  ContentErrors::Clear();
}

}  // namespace
}  // namespace cw
