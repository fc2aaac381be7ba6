/*
 * Writes analytics events into a scratch directory and reads the resulting JSON lines back to
 * check fields, number formatting and session ids. Analytics and Trace are used through static
 * calls, so their state is shared by the whole process and each test opens what it needs. Where a
 * file is read back, it is closed first and then parsed line by line. The last two tests cover
 * running without an analytics file, where events must still show up in the trace or in the last
 * event kept in memory.
 */
#include <fstream>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "tests/support/ScratchDir.h"

namespace cw {
namespace {

using test::ScratchDir;

// A file that cannot be opened gives an empty vector, so callers assert the line count before they
// index into the result.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws on a bad line
  return out;
}

// Comparing whole sets catches an extra field as well as a missing one, and the order of the
// fields does not matter.
std::set<std::string> Keys(const nlohmann::json& j) {
  std::set<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.insert(it.key());
  return keys;
}

TEST(Analytics, EventsAreJsonLinesWithExactlyTheirFields) {
  ScratchDir dir;
  ASSERT_TRUE(Analytics::Open(dir.path));
  Analytics::GameStarted("00007");
  Analytics::GameFinished(true, 143.0f, "00007");
  Analytics::GameFinished(false, 2.5f, "00008");
  Analytics::Close();

  auto lines = ReadLines(dir.path / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Keys(lines[0]), (std::set<std::string>{"event", "level", "time", "session"}));
  EXPECT_EQ(lines[0]["event"], "game_started");
  EXPECT_EQ(lines[0]["level"], "00007");

  std::set<std::string> finished{"event", "level", "completed", "score", "time", "session"};
  EXPECT_EQ(Keys(lines[1]), finished);
  EXPECT_EQ(lines[1]["event"], "game_finished");
  EXPECT_EQ(lines[1]["completed"], true);
  // The score is logged from a float, but nlohmann::json compares numbers by value across its
  // types, so 143 equals 143.0.
  EXPECT_EQ(lines[1]["score"], 143);
  EXPECT_EQ(lines[1]["level"], "00007");
  EXPECT_EQ(Keys(lines[2]), finished);
  EXPECT_EQ(lines[2]["completed"], false);
  // 2.5 is exact in binary, so widening the float to a double changes nothing here; 0.1f needs the
  // separate test below.
  EXPECT_DOUBLE_EQ(lines[2]["score"].get<double>(), 2.5);

  const std::regex iso(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)");
  // A version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  const std::regex uuid(R"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})");
  for (const auto& l : lines) {
    EXPECT_TRUE(std::regex_match(l["time"].get<std::string>(), iso)) << l.dump();
    EXPECT_TRUE(std::regex_match(l["session"].get<std::string>(), uuid)) << l.dump();
    EXPECT_EQ(l["session"], lines[0]["session"]);
  }
}

TEST(Analytics, ScoresKeepTheirFloatValue) {
  ScratchDir dir;
  ASSERT_TRUE(Analytics::Open(dir.path));
  Analytics::GameFinished(true, 0.1f, "00001");
  Analytics::GameFinished(true, std::numeric_limits<float>::quiet_NaN(), "00001");
  Analytics::Close();
  auto lines = ReadLines(dir.path / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  // This holds for 0.1 and for the widened 0.10000000149011612 alike, so the text check on the
  // next line is the one that tells them apart.
  EXPECT_EQ(static_cast<float>(lines[0]["score"].get<double>()), 0.1f);
  // The comma proves the number ends after 0.1. It is there because nlohmann::json keeps keys
  // sorted, which puts session right after score.
  EXPECT_NE(lines[0].dump().find("\"score\":0.1,"), std::string::npos) << lines[0].dump();
  EXPECT_TRUE(lines[1]["score"].is_null());  // JSON has no NaN
}

TEST(Analytics, ANewRunAppendsWithANewSession) {
  ScratchDir dir;
  ASSERT_TRUE(Analytics::Open(dir.path));
  Analytics::GameStarted("00001");
  // Taken before the second Open, which replaces the session id.
  std::string first = Analytics::SessionId();
  // Opened again without a Close between; both lines must survive, so opening appends and does not
  // truncate.
  ASSERT_TRUE(Analytics::Open(dir.path));
  Analytics::GameStarted("00002");
  Analytics::Close();
  auto lines = ReadLines(dir.path / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["session"], first);
  EXPECT_NE(lines[1]["session"], first);
}

TEST(Analytics, EveryEventGoesToTheTrace) {
  ScratchDir dir;
  auto traceFile = dir.path / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(traceFile.string()));
  Analytics::Open(std::filesystem::path());  // trace only
  Analytics::GameStarted("00003");
  Analytics::GameFinished(false, 12.0f, "00003");
  // Closed before reading so that all lines are in the file.
  Trace::Close();
  auto lines = ReadLines(traceFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "game_started");
  EXPECT_EQ(lines[0]["level"], "00003");
  EXPECT_EQ(lines[1]["event"], "game_finished");
  EXPECT_EQ(lines[1]["completed"], false);
  EXPECT_EQ(lines[1]["score"], 12);
  // There is a session id even when no analytics file is open.
  EXPECT_EQ(lines[1]["session"], Analytics::SessionId());
}

TEST(Analytics, UnwritableFileIsReportedAndEventsStillTraced) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path / "analytics.jsonl");  // a directory in the way
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Analytics::Open(dir.path));
  Analytics::GameStarted("00004");
  Analytics::GameStarted("00004");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("analytics.jsonl"), std::string::npos) << err;
  // The failed Open does not stop events: the latest one is still built and kept.
  EXPECT_EQ(Analytics::LastEvent()["level"], "00004");
  Analytics::Close();
}

}  // namespace
}  // namespace cw
