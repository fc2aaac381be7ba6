// Edits of content JSON for broken copies in tests: reach the components of a type in a template or
// scene tree, rename an object, remove components, and copy a content folder with one file changed.
// Header-only, for tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace gametest {

// Calls `visit` with the fields of every component of the given type in a template or scene tree.
inline void ForEachComponent(nlohmann::json& node, const std::string& type,
                             const std::function<void(nlohmann::json&)>& visit) {
  if (node.is_object()) {
    if (node.contains("components")) {
      for (auto& c : node["components"]) {
        if (c.value("type", "") == type) visit(c["fields"]);
      }
    }
    for (const char* key : {"root", "children", "objects"}) {
      if (node.contains(key)) ForEachComponent(node[key], type, visit);
    }
  } else if (node.is_array()) {
    for (auto& n : node) ForEachComponent(n, type, visit);
  }
}

// Renames the first object called `from` in a template tree; false when there is none.
inline bool RenameObject(nlohmann::json& node, const std::string& from, const std::string& to) {
  if (node.is_object()) {
    if (node.value("name", "") == from) {
      node["name"] = to;
      return true;
    }
    for (const char* key : {"root", "children"}) {
      if (node.contains(key) && RenameObject(node[key], from, to)) return true;
    }
  } else if (node.is_array()) {
    for (auto& n : node) {
      if (RenameObject(n, from, to)) return true;
    }
  }
  return false;
}

// Removes every component of a type from a template tree.
inline void RemoveComponents(nlohmann::json& node, const std::string& type) {
  if (node.is_object()) {
    if (node.contains("components")) {
      auto& list = node["components"];
      for (size_t i = list.size(); i-- > 0;) {
        if (list[i].value("type", "") == type) list.erase(i);
      }
    }
    for (const char* key : {"root", "children"}) {
      if (node.contains(key)) RemoveComponents(node[key], type);
    }
  } else if (node.is_array()) {
    for (auto& n : node) RemoveComponents(n, type);
  }
}

// Copies the content folder `from` to `to`, then rewrites the file at content path `path` ("UI/Screens")
// changed by `change`, or writes it as `as` when given. Returns the changed JSON.
inline nlohmann::json CopyWithOneFileChanged(const std::filesystem::path& from, const std::filesystem::path& to,
                                             const std::string& path,
                                             const std::function<void(nlohmann::json&)>& change,
                                             const std::string& as = "") {
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  nlohmann::json j = nlohmann::json::parse(std::ifstream(to / (path + ".json")));
  change(j);
  std::ofstream(to / ((as.empty() ? path : as) + ".json")) << j.dump(2);
  return j;
}

}  // namespace gametest
