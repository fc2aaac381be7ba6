// The levels the game plays, read from the start-up scene's game controller (its `levelNames` in order,
// and its tutorial), so tests follow the content: adding, renaming or reordering levels needs no test
// change. Read straight from the file, so parameterised tests can list them before any engine state.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gametest {

struct ShippedLevels {
  std::vector<std::string> names;  // levelNames, in the order of play
  std::string tutorial;            // tutorialLevelName, or ""
};

inline ShippedLevels ReadShippedLevels(const std::string& contentDir = CW_SOURCE_DIR "/content") {
  ShippedLevels out;
  std::ifstream in(contentDir + "/Scenes/Main.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) return out;
  for (const auto& object : scene["objects"]) {
    if (!object.is_object() || !object.contains("components")) continue;
    for (const auto& component : object["components"]) {
      if (!component.is_object() || component.value("type", "") != "GameManager") continue;
      const nlohmann::json fields = component.value("fields", nlohmann::json::object());
      for (const auto& n : fields.value("levelNames", nlohmann::json::array())) {
        if (n.is_string()) out.names.push_back(n.get<std::string>());
      }
      out.tutorial = fields.value("tutorialLevelName", "");
      return out;
    }
  }
  return out;
}

// Every level the game can build: the tutorial first (when there is one), then the list.
inline std::vector<std::string> AllShippedLevelNames() {
  const ShippedLevels levels = ReadShippedLevels();
  std::vector<std::string> all;
  if (!levels.tutorial.empty()) all.push_back(levels.tutorial);
  all.insert(all.end(), levels.names.begin(), levels.names.end());
  return all;
}

}  // namespace gametest
