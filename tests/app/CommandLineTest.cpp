// The command line: every option read as documented, and every bad argument named in the message.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace cw;

// The first call passes many options at once, the later ones cover forms that exclude each other
// or have an optional part. The arguments are given without a program name.
TEST(CommandLine, ReadsEveryOption) {
  auto r = ParseCommandLine({"--headless", "--content", "c", "--data-dir", "d", "--seed", "42", "--fixed-dt",
                             "0.02", "--frames", "100", "--seconds", "3.5", "--trace", "t.jsonl", "--dump-scene",
                             "s.json@2.5", "--input", "i.json", "--scene", "Scenes/Test", "--frame-stats", "f.jsonl"});
  ASSERT_EQ(r.error, "");
  const AppOptions& o = r.options;
  EXPECT_TRUE(o.display.headless);
  EXPECT_EQ(o.contentDir, "c");
  EXPECT_EQ(o.dataDir.value(), "d");
  EXPECT_EQ(o.seed.value(), 42u);
  EXPECT_FLOAT_EQ(o.fixedDt.value(), 0.02f);
  EXPECT_EQ(o.frames.value(), 100);
  EXPECT_DOUBLE_EQ(o.seconds.value(), 3.5);
  EXPECT_EQ(o.tracePath, "t.jsonl");
  EXPECT_EQ(o.dumpScenePath, "s.json");
  EXPECT_DOUBLE_EQ(o.dumpSceneAt.value(), 2.5);
  EXPECT_EQ(o.inputScript, "i.json");
  EXPECT_EQ(o.scene, "Scenes/Test");
  EXPECT_EQ(o.frameStatsPath, "f.jsonl");
  // Options that were not given keep their defaults.
  EXPECT_FALSE(o.checkContent);
  EXPECT_EQ(o.logLevel, LogLevel::Info);

  auto w = ParseCommandLine({"--window", "720x1280", "--offscreen", "--dump-scene", "end.json"});
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(w.options.display.width, 720);
  EXPECT_EQ(w.options.display.height, 1280);
  EXPECT_TRUE(w.options.display.offscreen);
  EXPECT_FALSE(w.options.dumpSceneAt.has_value());

  auto c = ParseCommandLine({"--check-content", "somewhere"});
  EXPECT_TRUE(c.options.checkContent);
  EXPECT_EQ(c.options.contentDir, "somewhere");
  // The folder after --check-content is optional, and a following option must not be taken for it.
  EXPECT_TRUE(ParseCommandLine({"--check-content", "--headless"}).options.contentDir.empty());

  for (auto [name, level] : {std::pair{"debug", LogLevel::Debug}, {"warning", LogLevel::Warning},
                             {"error", LogLevel::Error}, {"off", LogLevel::Off}}) {
    auto l = ParseCommandLine({"--log-level", name});
    ASSERT_EQ(l.error, "") << name;
    EXPECT_EQ(l.options.logLevel, level) << name;
  }

  // A bare --autoplay means "full"; another skill is attached with "=", so a following argument is
  // never read as the skill.
  for (auto [args, skill] : {std::pair{std::vector<std::string>{"--autoplay"}, "full"},
                             {std::vector<std::string>{"--autoplay=casual"}, "casual"},
                             {std::vector<std::string>{"--autoplay=full", "--level", "Level03"}, "full"}}) {
    auto a = ParseCommandLine(args);
    ASSERT_EQ(a.error, "") << args[0];
    EXPECT_EQ(a.options.autoplay, std::optional<std::string>(skill)) << args[0];
  }
  // The level is kept as text, so a name and a number such as "0" both pass through unchanged.
  EXPECT_EQ(ParseCommandLine({"--level", "Level03"}).options.level, "Level03");
  EXPECT_EQ(ParseCommandLine({"--level", "0"}).options.level, "0");
  EXPECT_FALSE(ParseCommandLine({"--headless"}).options.autoplay.has_value());
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("--autoplay"), std::string::npos);
  EXPECT_NE(usage.find("--level"), std::string::npos);
}

TEST(CommandLine, BadArgumentsAreNamed) {
  // Here "mentions" is text the error message must contain: the option when its value is missing,
  // often the faulty value itself, or the limit that was broken, as 0.0001 for a --fixed-dt of
  // 0.00009. With "--trace --headless" the second option does not count as the file for the first,
  // so --trace is named.
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--seed"}, "--seed"},
      {{"--seed", "-3"}, "-3"},
      {{"--seed", "abc"}, "abc"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--fixed-dt", "1e-46"}, "1e-46"},  // above 0 as a double, 0 as the float the clock adds
      {{"--fixed-dt", "0.00009"}, "0.0001"},
      {{"--fixed-dt", "1.5"}, "1.5"},
      {{"--frames", "1.5"}, "1.5"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--dump-scene", "x.json@soon"}, "soon"},
      {{"--dump-scene", "@3"}, "file"},
      {{"--window", "big"}, "big"},
      {{"--headless", "--screenshot", "a.png"}, "--headless"},
      {{"--trace", "--headless"}, "--trace"},
      {{"--log-level", "loud"}, "loud"},
      {{"--log-level"}, "--log-level"},
      {{"--frame-stats"}, "--frame-stats"},
      {{"--autoplay=expert"}, "expert"},
      {{"--level"}, "--level"},
  };
  for (const auto& c : cases) {
    auto r = ParseCommandLine(c.args);
    EXPECT_NE(r.error, "") << c.args[0];
    // On failure the whole message is printed, which shows what was said in place of the expected
    // text.
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}
