/*
 * Maps component and record types to their declarations, by C++ type and by name. Registering
 * stores just a builder; the first lookup runs it and keeps the result for later ones. Names lead
 * to a type, which leads to the entry, so both lookups return the same TypeInfo.
 */
#include "engine/scene/TypeRegistry.h"

#include <map>
#include <unordered_map>

namespace cw {

namespace {
struct Entry {
  std::string name;
  TypeRegistry::Builder build;
  // Null until the first lookup.
  std::unique_ptr<TypeInfo> info;
};

// Function-local statics: registrations run during static initialisation in any order.
std::unordered_map<std::type_index, Entry>& ByType() {
  static std::unordered_map<std::type_index, Entry> m;
  return m;
}
std::map<std::string, std::type_index>& ByName() {
  static std::map<std::string, std::type_index> m;
  return m;
}

const TypeInfo& Built(Entry& e) {
  if (!e.info) {
    // Stored before the builder runs, so a builder that looks up its own type gets this unfinished
    // info instead of recursing forever.
    e.info = std::make_unique<TypeInfo>();
    e.info->name = e.name;
    e.build(*e.info);
    // Set again so the registered name wins over anything the builder wrote.
    e.info->name = e.name;
  }
  return *e.info;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(const std::string& fieldName) const {
  for (const auto& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& methodName) const {
  for (const auto& m : methods) {
    if (m.name == methodName) return &m;
  }
  return nullptr;
}

void TypeRegistry::Register(const std::string& name, std::type_index type, Builder build) {
  auto [it, added] = ByType().try_emplace(type, Entry{name, build, nullptr});
  if (!added && it->second.name != name) {
    // Used before it was registered (a fallback entry): keep the info where it is, rebuilt under its name.
    it->second.name = name;
    it->second.build = std::move(build);
    // Assigning in place keeps pointers to the TypeInfo valid, but pointers to its fields or
    // methods do not survive.
    if (it->second.info) {
      *it->second.info = TypeInfo{};
      it->second.info->name = name;
      it->second.build(*it->second.info);
      it->second.info->name = name;
    }
  }
  // If two types register one name, the later one is found by it.
  ByName().insert_or_assign(name, type);
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = ByName().find(name);
  if (it == ByName().end()) return nullptr;
  return Find(it->second);
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
  auto it = ByType().find(type);
  if (it == ByType().end()) return nullptr;
  return &Built(it->second);
}

// Sorted by name; types known only through Obtain are absent.
std::vector<std::string> TypeRegistry::Names() {
  std::vector<std::string> out;
  for (const auto& [n, t] : ByName()) out.push_back(n);
  return out;
}

// An existing entry wins, and the fallback arguments are then ignored.
const TypeInfo& TypeRegistry::Obtain(std::type_index type, const char* fallbackName, const Builder& fallback) {
  auto& m = ByType();
  auto it = m.find(type);
  if (it == m.end()) {
    // A type nobody registered (a test's own component): usable in code, unknown to content.
    it = m.emplace(type, Entry{fallbackName, fallback, nullptr}).first;
  }
  return Built(it->second);
}

}  // namespace cw
