// Reading a --trace file back in game tests: the events of one name, in the order they were written.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gametest {

inline std::vector<nlohmann::json> TraceEvents(const std::string& tracePath, const std::string& event) {
  std::vector<nlohmann::json> out;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("event", "") == event) out.push_back(std::move(j));
  }
  return out;
}

}  // namespace gametest
