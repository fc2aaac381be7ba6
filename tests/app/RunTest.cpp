// Whole runs of the app as the command line starts them: the content check, and headless runs of the
// shipped game that must be reproducible frame for frame.
#include <algorithm>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ContentCheck.h"
#include "app/GameApp.h"
#include "app/InputScript.h"
#include "engine/platform/SaveStore.h"

using namespace cw;
namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir;
  explicit Scratch(const std::string& name) {
    dir = fs::temp_directory_path() / ("cw_app_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { if (!getenv("CW_KEEP_SCRATCH")) fs::remove_all(dir); }
  std::string Write(const std::string& rel, const std::string& text) const {
    fs::path p = dir / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

AppOptions HeadlessRun(const Scratch& s, const std::string& tag, int frames) {
  AppOptions o;
  o.display.headless = true;
  o.contentDir = std::string(CW_SOURCE_DIR) + "/content";
  o.dataDir = (s.dir / ("data_" + tag)).string();
  o.seed = 7;
  o.fixedDt = 1.0f / 60.0f;
  o.frames = frames;
  o.tracePath = (s.dir / ("trace_" + tag + ".jsonl")).string();
  o.dumpScenePath = (s.dir / ("scene_" + tag + ".json")).string();
  return o;
}

// When the first level is ready in a run of the shipped game with no input (runs replay exactly, so a
// scripted run sees it at the same moment): scripts start from there, however long the build takes.
double LevelReadyAt(const Scratch& s) {
  AppOptions probe = HeadlessRun(s, "probe", 60 * 10);
  if (RunGame(probe) != 0) return -1.0;
  std::ifstream in(probe.tracePath);
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"level_ready\"") == std::string::npos) continue;
    const auto t = line.find("\"t\":");
    if (t != std::string::npos) return std::stod(line.substr(t + 4));
  }
  return -1.0;
}

}  // namespace

TEST(ContentCheck, ListsEveryProblemWithFileAndField) {
  Scratch s("check");
  s.Write("content/Good.json", R"({"kind": "template", "root": {"name": "ok"}})");
  s.Write("content/Cut.json", R"({"kind": "template", "root": )");
  s.Write("content/Odd.json", R"({"kind": "nonsense"})");
  s.Write("content/Bad.json", R"({"kind": "template", "root": {"name": "x", "layer": "high"}})");
  std::ostringstream out;
  size_t problems = CheckContent((s.dir / "content").string(), out);
  EXPECT_GE(problems, 3u) << out.str();
  for (const char* m : {"Cut.json", "Odd.json", "nonsense", "Bad.json", "layer"}) {
    EXPECT_NE(out.str().find(m), std::string::npos) << m << "\n" << out.str();
  }
  EXPECT_EQ(out.str().find("Good.json"), std::string::npos) << out.str();

  std::ostringstream missing;
  EXPECT_EQ(CheckContent((s.dir / "nowhere").string(), missing), 1u);
  EXPECT_NE(missing.str().find("nowhere"), std::string::npos);

  // A folder with no content files passes nothing: it is named as the problem.
  s.Write("empty/notes.txt", "not content");
  std::ostringstream empty;
  EXPECT_EQ(CheckContent((s.dir / "empty").string(), empty), 1u);
  EXPECT_NE(empty.str().find("holds no content files"), std::string::npos) << empty.str();
}

TEST(ContentCheck, NumbersOutsideTheirMeaningAreNamed) {
  Scratch s("ranges");
  s.Write("content/Items/Odd.json", R"({"kind": "template", "root": {"name": "Odd", "components": [
      {"type": "BoxCollider", "fields": {"size": [-1, 1, 1]}},
      {"type": "SphereCollider", "fields": {"radius": -2}},
      {"type": "CapsuleCollider", "fields": {"height": -0.5}},
      {"type": "RigidBody", "fields": {"mass": 0}},
      {"type": "Camera", "fields": {"nearClip": -2147483648, "fieldOfView": 0}}]}})");
  s.Write("content/Settings/Physics.json", R"({"kind": "physics_settings", "gravity": [0, 4294967296, 0]})");
  std::ostringstream out;
  CheckContent((s.dir / "content").string(), out);
  for (const char* m : {"Odd: BoxCollider.size: is -1, expected at least 0", "Odd: SphereCollider.radius: is -2",
                        "Odd: CapsuleCollider.height: is -0.5", "Odd: RigidBody.mass: is 0, expected above 0",
                        "Odd: Camera.nearClip: is -2.14748e+09, expected above 0", "Odd: Camera.fieldOfView: is 0, expected 1 .. 179",
                        "Physics.json: gravity: expected three numbers within -1000 .. 1000"}) {
    EXPECT_NE(out.str().find(m), std::string::npos) << m << "\n" << out.str();
  }
}

TEST(ContentCheck, ShippedContentHasNoProblems) {
  std::ostringstream out;
  EXPECT_EQ(CheckContent(std::string(CW_SOURCE_DIR) + "/content", out), 0u) << out.str();
  // Nor the tests' own levels and scenes laid over it.
  std::ostringstream withTests;
  EXPECT_EQ(CheckContent(CW_TEST_CONTENT_DIR, withTests), 0u) << withTests.str();
}

TEST(HeadlessRun, TheShippedGameBuildsItsLevelAndReplaysExactly) {
  Scratch s("run");
  // A press on the start prompt once the level is up, then a slow drag to the side and back: the level
  // starts and plays.
  const double ready = LevelReadyAt(s);
  ASSERT_GT(ready, 0.0) << "the shipped game never built its first level";
  const double start = ready + 0.5;
  std::string touches = R"({"touches": [{"at": )" + std::to_string(start) + R"(, "phase": "down", "u": 0.5, "v": 0.3})";
  for (int i = 1; i <= 60; ++i) {
    touches += R"(, {"at": )" + std::to_string(start + 0.05 * i) + R"(, "phase": "move", "u": )" +
               std::to_string(0.5 + 0.25 * std::sin(i * 0.1)) + R"(, "v": 0.3})";
  }
  touches += R"(, {"at": )" + std::to_string(start + 3.1) + R"(, "phase": "up", "u": 0.5, "v": 0.3}]})";
  std::string script = s.Write("touches.json", touches);
  const int frames = static_cast<int>((start + 5.0) * 60.0);
  AppOptions a1 = HeadlessRun(s, "a", frames), b1 = HeadlessRun(s, "b", frames);
  a1.inputScript = b1.inputScript = script;
  ASSERT_EQ(RunGame(a1), 0);
  ASSERT_EQ(RunGame(b1), 0);
  // Instance identities stay unique across the process, so the second run's differ (also inside the
  // hand's once-only list); nothing else may. Analytics carry the wall clock and a session identity.
  auto normalise = [](std::string text) {
    text = std::regex_replace(text, std::regex("\"id\": [0-9]+"), "\"id\": _");
    text = std::regex_replace(text, std::regex("\"objectIDs\": \\[[^\\]]*\\]"), "\"objectIDs\": _");
    text = std::regex_replace(text, std::regex("\"(session|time)\":\"[^\"]*\""), "\"$1\":_");
    return text;
  };
  std::string trace = ReadAll(s.dir / "trace_a.jsonl");
  EXPECT_NE(trace.find("\"level_ready\""), std::string::npos) << trace.substr(0, 2000);
  EXPECT_NE(trace.find("\"game_started\""), std::string::npos) << trace.substr(0, 2000);
  EXPECT_EQ(normalise(trace), normalise(ReadAll(s.dir / "trace_b.jsonl")));
  EXPECT_TRUE(fs::exists(s.dir / "data_a" / "save.db"));
  std::string a = normalise(ReadAll(s.dir / "scene_a.json")), b = normalise(ReadAll(s.dir / "scene_b.json"));
  EXPECT_GT(a.size(), 1000u);
  if (a != b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t from = at > 300 ? at - 300 : 0;
    ADD_FAILURE() << "two runs with the same seed and frame time differ at byte " << at << ":\n"
                  << a.substr(from, 400) << "\n----\n" << b.substr(from, 400);
  }
}

TEST(HeadlessRun, ProblemsBeforeTheFirstFrameEndTheRunWithAMessage) {
  Scratch s("fail");
  AppOptions o = HeadlessRun(s, "x", 10);
  o.scene = "Scenes/NoSuchScene";
  EXPECT_EQ(RunGame(o), 1);
  o = HeadlessRun(s, "y", 10);
  o.contentDir = (s.dir / "missing").string();
  EXPECT_EQ(RunGame(o), 1);
  // Touches from a folder or from a file that is not there end the run before it starts.
  for (const fs::path& input : {s.dir, s.dir / "no-such-touches.jsonl"}) {
    o = HeadlessRun(s, "z", 10);
    o.inputScript = input.string();
    EXPECT_EQ(RunGame(o), 1) << input;
  }
}

TEST(HeadlessRun, FrameStatsWriteOneLinePerFrameWithEveryFigure) {
  Scratch s("stats");
  AppOptions o = HeadlessRun(s, "stats", 120);
  o.frameStatsPath = (s.dir / "frames.jsonl").string();
  ASSERT_EQ(RunGame(o), 0);
  std::ifstream in(o.frameStatsPath);
  std::string line;
  int64_t expected = 1;
  int maxBodies = 0, steps = 0;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    for (const char* key : {"frame", "cpu_ms", "wall_ms", "physics_ms", "logic_ms", "render_ms", "steps", "draws",
                            "triangles", "bodies", "awake"}) {
      ASSERT_TRUE(j.contains(key)) << key << " missing in " << line;
    }
    EXPECT_EQ(j["frame"].get<int64_t>(), expected++) << line;
    const double cpu = j["cpu_ms"], physics = j["physics_ms"], logic = j["logic_ms"], render = j["render_ms"];
    EXPECT_GE(physics, 0.0);
    EXPECT_GE(logic, 0.0);
    EXPECT_GE(render, 0.0);
    EXPECT_GE(cpu + 1e-3, physics + logic + render) << "the phases are parts of the frame: " << line;
    EXPECT_LE(j["awake"].get<int>(), j["bodies"].get<int>()) << line;
    EXPECT_EQ(j["draws"].get<int>(), 0) << "nothing is drawn headless";
    maxBodies = std::max(maxBodies, j["bodies"].get<int>());
    steps += j["steps"].get<int>();
  }
  EXPECT_EQ(expected, 121) << "one line for each of the 120 frames";
  EXPECT_GT(maxBodies, 100) << "the built level's bodies are counted";
  EXPECT_EQ(steps, 120) << "one physics step per 1/60 s frame";

  AppOptions bad = HeadlessRun(s, "nowhere", 10);
  bad.frameStatsPath = (s.dir / "no" / "such" / "folder" / "frames.jsonl").string();
  EXPECT_EQ(RunGame(bad), 1);
}

TEST(InputScript, RejectsBadFilesByEntry) {
  Scratch s("input");
  struct Case {
    std::string text;
    const char* mentions;
  } cases[] = {
      {"not json", "line 1"},
      {R"({"touches": {}})", "touches"},
      {R"({"taps": []})", "line 1: \"t\""},
      {R"({"touches": [{"at": -1, "phase": "down", "x": 1, "y": 1}]})", "touches[0]: \"at\""},
      {R"({"touches": [{"at": 0, "phase": "down", "x": 1, "y": 1}, {"at": 1, "phase": "wiggle", "x": 1, "y": 1}]})",
       "touches[1]: \"phase\""},
      {R"({"touches": [{"at": 0, "phase": "up"}]})", "touches[0]"},
      {"{\"t\": 0.5, \"touch\": \"down\", \"x\": 1, \"y\": 2}\n{\"t\": 1, \"touch\": \"hop\", \"x\": 1, \"y\": 2}", "line 2"},
      {"# a comment\n\n{\"t\": 1, \"press\": \"\"}", "line 3: \"press\""},
      {"{\"touch\": \"down\", \"x\": 1, \"y\": 2}", "line 1: \"t\""},
      {"{\"t\": 1, \"touch\": \"down\", \"x\": 1, \"y\": 2, \"finger\": 12}", "\"finger\""},
      {"{\"t\": 1, \"focus\": \"away\"}", "line 1: \"focus\""},
      // Read through the content reader: numbers past every range, positions past float range and
      // deep nesting are faults of their line or field, never an exception.
      {"{\"t\": 1e400, \"touch\": \"down\", \"x\": 1, \"y\": 2}", "line 1: is not valid JSON (a number is outside"},
      {"{\"t\": 1, \"touch\": \"down\", \"x\": 1e39, \"y\": 2}", "line 1: expected \"x\" and \"y\""},
      {"{\"t\": 1, \"touch\": \"down\", \"x\": 1, \"y\": 2, \"deep\": " + std::string(100, '[') + std::string(100, ']') + "}",
       "line 1: is not valid JSON (nested deeper than"},
      {R"({"touches": [{"at": 0, "phase": "down", "u": 0.5, "v": -1e300}]})", "touches[0]: expected"},
      {"{\n  \"touches\": [\n    {\"at\": 0, \"phase\": \"down\" \"x\": 1}\n  ]\n}", "line 3"},
  };
  for (const auto& c : cases) {
    std::string file = s.Write("in.json", c.text);
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Load(file, &error)) << c.text;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  InputScript folder;
  std::string folderError;
  EXPECT_FALSE(folder.Load(s.dir.string(), &folderError));
  EXPECT_NE(folderError.find("is a folder"), std::string::npos) << folderError;
  InputScript good;
  std::string error;
  EXPECT_TRUE(good.Load(s.Write("ok.json", R"({"touches": [{"at": 0.5, "phase": "down", "u": 0.5, "v": 0.2},
      {"at": 0.1, "finger": 1, "phase": "move", "x": 3, "y": 4}]})"),
                        &error))
      << error;
  EXPECT_EQ(good.Remaining(), 2u);
  InputScript lines;
  EXPECT_TRUE(lines.Load(s.Write("ok.jsonl", "{\"t\": 0.5, \"touch\": \"down\", \"x\": 270, \"y\": 300}\n"
                                              "# then a press\n{\"t\": 0.9, \"press\": \"NextButton\"}\n"
                                              "{\"t\": 2, \"focus\": \"lost\"}\n{\"t\": 3, \"focus\": \"back\"}\n"),
                         &error))
      << error;
  EXPECT_EQ(lines.Remaining(), 4u);
  InputScript none;
  EXPECT_FALSE(none.Load((s.dir / "absent.json").string(), &error));
}

TEST(HeadlessRun, APressNeedsAnActiveButtonOfThatName) {
  Scratch s("press");
  // The vibration switch is on the main menu once the level is up; the next-level button is not shown
  // before a level ends.
  const double ready = LevelReadyAt(s);
  ASSERT_GT(ready, 0.0) << "the shipped game never built its first level";
  AppOptions ok = HeadlessRun(s, "ok", static_cast<int>((ready + 1.5) * 60.0));
  ok.inputScript = s.Write("ok.jsonl", "{\"t\": " + std::to_string(ready + 0.5) + ", \"press\": \"VibrateButton\"}\n");
  EXPECT_EQ(RunGame(ok), 0);
  EXPECT_NE(ReadAll(s.dir / "trace_ok.jsonl").find("vibrate_switch"), std::string::npos);
  AppOptions bad = HeadlessRun(s, "bad", 90);
  bad.inputScript = s.Write("bad.jsonl", "{\"t\": 1.0, \"press\": \"NextButton\"}\n");
  EXPECT_EQ(RunGame(bad), 1);
}

// The level under a pause: the same play with a two-second pause in the middle gives the same game
// events at the same game times, and nothing of the level happens while it is paused.
TEST(HeadlessRun, LosingFocusPausesTheLevelUntilTheTapToContinue) {
  Scratch s("pause");
  std::ifstream demo(std::string(CW_SOURCE_DIR) + "/tools/demo-touches.jsonl");
  std::vector<nlohmann::json> touches;
  for (std::string line; std::getline(demo, line);) {
    if (!line.empty() && line[0] != '#') touches.push_back(nlohmann::json::parse(line));
  }
  // The finger is lifted before the pause and put down again after it, so the pause cancels nothing
  // that the unpaused run keeps.
  const double pauseAt = 4.004, pauseFor = 2.0;
  auto script = [&](bool paused) {
    std::string out;
    nlohmann::json last;
    bool lifted = false, down = false;
    for (nlohmann::json e : touches) {
      const double t = e["t"].get<double>();
      if (t >= 8.0) break;
      if (t < pauseAt - 0.01) {
        last = e;
      } else if (!lifted) {
        nlohmann::json up = last;
        up["t"] = pauseAt - 0.01;
        up["touch"] = "up";
        out += up.dump() + "\n";
        lifted = true;
        if (paused) {
          out += nlohmann::json{{"t", pauseAt}, {"focus", "lost"}}.dump() + "\n";
          out += nlohmann::json{{"t", pauseAt + 1.0}, {"focus", "back"}}.dump() + "\n";
          out += nlohmann::json{{"t", pauseAt + pauseFor}, {"press", "TapToContinue"}}.dump() + "\n";
        }
        continue;
      } else if (t < pauseAt + 0.5) {
        continue;
      } else if (!down) {
        e["touch"] = "down";
        down = true;
      }
      if (paused && t >= pauseAt) e["t"] = t + pauseFor;
      out += e.dump() + "\n";
    }
    return out;
  };
  AppOptions plain = HeadlessRun(s, "plain", 480), paused = HeadlessRun(s, "paused", 480 + 121);
  plain.inputScript = s.Write("plain.jsonl", script(false));
  paused.inputScript = s.Write("paused.jsonl", script(true));
  ASSERT_EQ(RunGame(plain), 0);
  ASSERT_EQ(RunGame(paused), 0);

  auto events = [&](const std::string& tag) {
    std::vector<nlohmann::json> out;
    std::ifstream in(s.dir / ("trace_" + tag + ".jsonl"));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  };
  const auto withPause = events("paused");
  // Between the pause and the tap: the focus going and coming, the tap itself, and nothing else.
  size_t pausedAt = 0, resumedAt = 0;
  for (size_t i = 0; i < withPause.size(); ++i) {
    if (withPause[i]["event"] == "paused") pausedAt = i;
    if (withPause[i]["event"] == "resumed") resumedAt = i;
  }
  ASSERT_GT(pausedAt, 0u) << "no pause in the trace";
  ASSERT_GT(resumedAt, pausedAt) << "no resume after the pause";
  EXPECT_EQ(withPause[pausedAt]["reason"], "script");
  EXPECT_EQ(withPause[pausedAt]["t"], withPause[resumedAt]["t"]) << "game time moved while paused";
  EXPECT_NEAR(withPause[resumedAt]["seconds"].get<double>(), pauseFor, 0.02);
  for (size_t i = pausedAt + 1; i < resumedAt; ++i) {
    const std::string e = withPause[i]["event"];
    EXPECT_TRUE(e == "focus" || e == "ui.press" || e == "sound") << withPause[i].dump();
  }

  // The game's own events match one for one, at the same game times.
  auto game = [](const std::vector<nlohmann::json>& all) {
    std::vector<std::string> out;
    for (nlohmann::json e : all) {
      const std::string name = e["event"];
      if (name == "paused" || name == "resumed" || name == "focus" || name == "run_ended") continue;
      if (name == "ui.press" && e["button"] == "TapToContinue") continue;
      if (name == "sound" && e["name"] == "ui_click") continue;
      if (e["t"].get<double>() > 7.9) break;
      // Analytics carry the wall clock and a session identity.
      for (const char* key : {"frame", "session", "time"}) e.erase(key);
      out.push_back(std::regex_replace(e.dump(), std::regex("\"id\":[0-9]+"), "\"id\":_"));
    }
    return out;
  };
  const auto plainEvents = events("plain");
  const auto a = game(plainEvents), b = game(withPause);
  // The comparison means something only if the level went on after the pause: pieces struck, the runner hit.
  const auto after = std::count_if(plainEvents.begin(), plainEvents.end(), [&](const nlohmann::json& e) {
    return e["t"].get<double>() > pauseAt + 0.1 && (e["event"] == "score" || e["event"] == "runner_died");
  });
  EXPECT_GE(after, 3);
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << "event " << i;
  EXPECT_EQ(a.size(), b.size());
}

TEST(HeadlessRun, LevelPlaysTheNamedLevelAndLeavesTheSavedProgress) {
  Scratch s("level");
  {
    SaveStore::Open(s.dir / "data_named");
    SaveStore::Instance().SetInt("Level", 5);
    SaveStore::Close();
  }
  struct Case {
    const char* level;
    const char* built;
  };
  for (const Case c : {Case{"Level02", "Level02"}, Case{"0", "Tutorial"}}) {
    AppOptions o = HeadlessRun(s, "named", 240);
    o.dumpScenePath.clear();
    o.level = c.level;
    o.autoplay = "full";
    ASSERT_EQ(RunGame(o), 0) << c.level;
    const std::string trace = ReadAll(o.tracePath);
    EXPECT_NE(trace.find(std::string("\"name\":\"") + c.built + "\""), std::string::npos) << c.level;
    EXPECT_NE(trace.find("\"game_started\""), std::string::npos) << "the autoplay taps the start prompt";
    SaveStore::Open(s.dir / "data_named");
    EXPECT_EQ(SaveStore::Instance().GetInt("Level", 0), 5) << c.level;
    SaveStore::Close();
  }

  AppOptions o = HeadlessRun(s, "missing", 10);
  o.level = "NoSuchLevel";
  EXPECT_EQ(RunGame(o), 2);
}

// The sound switch beside the vibration switch: on for a new player, stored when turned off, read
// back on the next run (where a press turns it on again).
TEST(HeadlessRun, TheSoundSwitchIsStoredAndReadBack) {
  Scratch s("sound");
  AppOptions first = HeadlessRun(s, "first", 90);
  first.inputScript = s.Write("press.jsonl", "{\"t\": 1.0, \"press\": \"SoundButton\"}\n");
  ASSERT_EQ(RunGame(first), 0);
  AppOptions second = HeadlessRun(s, "second", 90);
  second.dataDir = first.dataDir;
  second.inputScript = first.inputScript;
  ASSERT_EQ(RunGame(second), 0);
  for (const auto& [tag, off] : {std::pair{"first", true}, std::pair{"second", false}}) {
    const std::string trace = ReadAll(s.dir / ("trace_" + std::string(tag) + ".jsonl"));
    EXPECT_NE(trace.find(std::string("{\"event\":\"sound_switch\"")), std::string::npos) << tag;
    EXPECT_NE(trace.find(std::string("\"off\":") + (off ? "true" : "false") + ",\"t\""), std::string::npos) << tag << "\n" << trace;
  }
}
