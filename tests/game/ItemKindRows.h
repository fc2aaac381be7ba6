// The names of the shipped item kinds with the given roles, read straight from the table's file so that
// parameterised tests can list them before any engine state exists. A new kind gets these tests by its
// row alone.
#pragma once

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gametest {

inline std::vector<std::string> ShippedKindNames(std::initializer_list<const char*> roles) {
  std::vector<std::string> out;
  std::ifstream in(CW_SOURCE_DIR "/content/Items/ItemKinds.json");
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  if (!table.is_object() || !table.contains("kinds") || !table["kinds"].is_array()) return {"<no item kinds table>"};
  for (const auto& row : table["kinds"]) {
    if (!row.is_object() || !row.contains("name") || !row["name"].is_string()) continue;
    const std::string role = row.value("role", "");
    for (const char* r : roles) {
      if (role == r) out.push_back(row["name"].get<std::string>());
    }
  }
  return out;
}

}  // namespace gametest
