// Levels the autoplay has never seen, written from a seed: the shipped item kinds (read from the item
// kinds table) on a shipped track, walls between one gap of every gap kind. The content folder they are
// written to links everything else to the shipped content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace autoplaytest {

struct KindRow {
  std::string name;
  std::string role;
  bool gap = false;
};

inline std::vector<KindRow> ShippedKinds(const std::filesystem::path& content) {
  std::ifstream in(content / "Items" / "ItemKinds.json");
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  std::vector<KindRow> rows;
  if (!table.is_object() || !table.contains("kinds")) return rows;
  for (const auto& k : table["kinds"]) {
    rows.push_back({k.value("name", ""), k.value("role", ""), k.value("gap", false)});
  }
  return rows;
}

inline std::vector<std::string> ShippedTracks(const std::filesystem::path& content) {
  std::vector<std::string> tracks;
  for (const auto& e : std::filesystem::directory_iterator(content / "Tracks")) {
    if (e.path().extension() == ".json") tracks.push_back("Tracks/" + e.path().stem().string());
  }
  std::sort(tracks.begin(), tracks.end());
  return tracks;
}

// A level on `track`: from the seed, walls of the shipped wall kinds, and each gap kind once, in an
// order the seed shuffles, with a wall between two gaps.
inline nlohmann::json GeneratedLevel(const std::vector<KindRow>& kinds, const std::string& track, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> walls, gaps;
  for (const KindRow& k : kinds) {
    if (k.gap) gaps.push_back(k.name);
    else if (k.role == "Wall") walls.push_back(k.name);
  }
  std::shuffle(gaps.begin(), gaps.end(), random);
  const char* sides[] = {"Left", "Right", "Center", "RandomLR"};
  nlohmann::json items = nlohmann::json::array();
  int order = 0;
  auto wall = [&] {
    items.push_back({{"order", order++},
                     {"prefabType", walls[random() % walls.size()]},
                     {"posType", sides[random() % 4]},
                     {"distanceOffset", 0}});
  };
  wall();
  for (const std::string& gap : gaps) {
    items.push_back({{"order", order++}, {"prefabType", gap}, {"posType", "Center"}, {"distanceOffset", 5}});
    wall();
  }
  return {{"kind", "level"},       {"trackPrefab", track},      {"endPlatform", "End/EndPlatform"},
          {"xLimit", 2.5},         {"spacingMin", 26},          {"spacingMax", 34},
          {"startSpacingBuffer", 35}, {"coinAmount", 0},        {"trackItems", items}};
}

// A content folder that is the shipped one plus `levels` (name -> definition) in Levels/.
inline void WriteContentWith(const std::filesystem::path& shipped, const std::filesystem::path& into,
                             const std::vector<std::pair<std::string, nlohmann::json>>& levels) {
  namespace fs = std::filesystem;
  fs::create_directories(into / "Levels");
  for (const auto& e : fs::directory_iterator(shipped)) {
    if (e.path().filename() == "Levels") continue;
    fs::create_directory_symlink(fs::absolute(e.path()), into / e.path().filename());
  }
  for (const auto& e : fs::directory_iterator(shipped / "Levels")) {
    fs::create_symlink(fs::absolute(e.path()), into / "Levels" / e.path().filename());
  }
  for (const auto& [name, level] : levels) std::ofstream(into / "Levels" / (name + ".json")) << level.dump(1);
}

}  // namespace autoplaytest
