// The content fuzzer: feeds mutated copies of the shipped content files to the loaders and the
// cross-file checks, and every few cases plays the game headless on them so the level builder runs
// too. A crash or hang stops it with the case's number; the case's input is left in the work folder
// as last.case (first line: the asset path; the rest: the file as it was fed), which is the form of
// the regression cases under tests/fuzz/regressions/ that --replay plays.
//
//   cw_content_fuzz [--cases N] [--seed S] [--play-every K] [--cross-every K] [--only I] [--replay DIR]
//                   [--work DIR]
//
// Each case is made from (seed, case number) alone, so `--seed S --only I` repeats one case.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Log.h"
#include "engine/platform/SaveStore.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "tests/fuzz/ContentMutator.h"
#include "tests/support/ContentScope.h"

namespace fs = std::filesystem;
using cw::fuzz::ContentMutator;

namespace {

constexpr int kCaseSeconds = 120;  // a case that runs longer than this counts as a hang
constexpr int kPlayFrames = 150;   // 2.5 s of game time: the level is built and the run under way

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// What the signal handlers print: set before each case, read only from the handler.
char gCaseLine[512] = "";

void OnFatal(int sig) {
  const char* kind = sig == SIGALRM ? "hung" : "crashed";
  char msg[700];
  int n = std::snprintf(msg, sizeof msg, "\ncontent fuzz: FAILED: %s %s (signal %d); input kept as last.case\n", gCaseLine,
                        kind, sig);
  if (n > 0) (void)!::write(2, msg, static_cast<size_t>(n));
  _exit(sig == SIGALRM ? 71 : 70);
}

struct Fuzzer {
  fs::path work, content, data;
  std::vector<std::string> paths;     // every asset path of the shipped content
  std::vector<std::string> levelNames;  // the game controller's, to start the game on a mutated level
  int cases = 0, played = 0, disagreements = 0;
  int crossEvery = 4;  // the cross-file checks run on every K-th case (they load most of the content)
  std::optional<cw::test::ContentScope> scope;  // the assets over the working copy, errors collected quietly

  void Setup(const fs::path& source, const fs::path& workDir) {
    work = workDir;
    content = work / "content";
    data = work / "data";
    fs::remove_all(content);
    fs::create_directories(work);
    fs::copy(source, content, fs::copy_options::recursive);
    scope.emplace(content.string());
    paths = cw::Assets::ListAll();
    nlohmann::json scene;
    if (!cw::ContentJson::ReadFile((content / "Scenes/Main.json").string(), scene, false)) return;
    const auto* objects = cw::ContentJson::Find(scene, "objects");
    for (const auto& o : objects && objects->is_array() ? *objects : nlohmann::json::array()) {
      const auto* comps = cw::ContentJson::Find(o, "components");
      if (!comps || !comps->is_array()) continue;
      for (const auto& c : *comps) {
        const auto* fields = cw::ContentJson::Find(c, "fields");
        const auto* names = fields ? cw::ContentJson::Find(*fields, "levelNames") : nullptr;
        if (cw::ContentJson::String(c, "type") != "GameManager" || !names || !names->is_array()) continue;
        for (const auto& n : *names) levelNames.push_back(n.is_string() ? n.get<std::string>() : "");
      }
    }
  }

  // Loads the one changed file (and all it names) and, when asked, runs the cross-file checks (they
  // load most of the content, so they cost most): what --check-content does for it. Gives the number
  // of problems reported.
  size_t Check(const std::string& path, bool crossChecks) {
    cw::World world;
    scope->Use(content.string());
    cw::Assets::LoadKind(path, nullptr);
    if (crossChecks) cw::ContentErrors::RunChecks();
    const size_t problems = cw::ContentErrors::Count();
    cw::Assets::Clear();
    return problems;
  }

  // Plays the game headless; a mutated level is the one the saved progress starts on.
  int Play(const std::string& path) {
    fs::remove_all(data);
    for (size_t i = 0; i < levelNames.size(); ++i) {
      if (path == "Levels/" + levelNames[i]) {
        cw::SaveStore store(data);
        store.SetInt("Level", static_cast<int32_t>(i + 1));
      }
    }
    cw::AppOptions o;
    o.display.headless = true;
    o.contentDir = content.string();
    o.dataDir = data.string();
    o.seed = 7;
    o.fixedDt = 1.0f / 60.0f;
    o.frames = kPlayFrames;
    o.logLevel = cw::LogLevel::Off;
    ++played;
    return cw::RunGame(o);
  }

  void Run(const std::string& path, const std::string& text, bool play, const std::string& label) {
    std::snprintf(gCaseLine, sizeof gCaseLine, "%s (%s)", label.c_str(), path.c_str());
    WriteAll(work / "last.case", path + "\n" + text);
    const fs::path file = content / (path + ".json");
    const std::string original = ReadAll(file);
    WriteAll(file, text);
    alarm(kCaseSeconds);
    const size_t problems = Check(path, play || cases % crossEvery == 0);
    if (play) {
      const int rc = Play(path);
      // What --check-content passes, the game plays: a refusal the check did not name is a fault too.
      if (problems == 0 && rc != 0) {
        ++disagreements;
        std::cerr << "content fuzz: " << gCaseLine << ": the check passed it, the game exited with " << rc << "\n";
      }
    }
    alarm(0);
    WriteAll(file, original);
    ++cases;
  }
};

}  // namespace

int main(int argc, char** argv) {
  long long caseCount = 300, only = -1;
  unsigned long long seed = 1;
  int playEvery = 10, crossEvery = 4;
  std::string replay, workDir, source = std::string(CW_SOURCE_DIR) + "/content";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--cases") caseCount = std::atoll(next().c_str());
    else if (a == "--seed") seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--play-every") playEvery = std::max(1, std::atoi(next().c_str()));
    else if (a == "--cross-every") crossEvery = std::max(1, std::atoi(next().c_str()));
    else if (a == "--only") only = std::atoll(next().c_str());
    else if (a == "--replay") replay = next();
    else if (a == "--work") workDir = next();
    else if (a == "--content") source = next();
    else {
      std::cerr << "usage: cw_content_fuzz [--cases N] [--seed S] [--play-every K] [--cross-every K] [--only I] "
                   "[--replay DIR] [--work DIR]\n";
      return 2;
    }
  }
  if (workDir.empty()) workDir = (fs::temp_directory_path() / ("cw_fuzz_" + std::to_string(::getpid()))).string();
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM}) ::signal(sig, OnFatal);
  cw::Log::SetLevel(cw::LogLevel::Off);

  Fuzzer f;
  f.crossEvery = crossEvery;
  f.Setup(source, workDir);
  const auto start = std::chrono::steady_clock::now();
  if (!replay.empty()) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(replay)) {
      if (e.path().extension() == ".case") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
      const std::string whole = ReadAll(p);
      const size_t nl = whole.find('\n');
      f.Run(whole.substr(0, nl), nl == std::string::npos ? "" : whole.substr(nl + 1), true, p.filename().string());
    }
    if (files.empty()) {
      std::cerr << "content fuzz: no .case files in " << replay << "\n";
      return 1;
    }
  } else {
    for (long long i = only >= 0 ? only : 0; i < (only >= 0 ? only + 1 : caseCount); ++i) {
      ContentMutator rng(seed * 1000003ull + static_cast<unsigned long long>(i));
      const std::string& path = f.paths[rng.Below(f.paths.size())];
      std::string what;
      const std::string text = rng.Mutate(ReadAll(f.content / (path + ".json")), what);
      f.Run(path, text, i % playEvery == 0, "seed " + std::to_string(seed) + " case " + std::to_string(i) + " [" + what + "]");
      if ((i + 1) % 1000 == 0) std::cerr << "content fuzz: " << (i + 1) << " cases\n";
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  fs::remove_all(f.content, ec);
  fs::remove_all(f.data, ec);
  std::printf("content fuzz: %d cases (%d played) in %.1f s: no crash, no hang, %d check/game disagreements\n", f.cases,
              f.played, seconds, f.disagreements);
  return 0;
}
