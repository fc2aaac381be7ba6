// Component types by name: how to create one, its declared fields and its methods callable by name.
// Each component type declares these once (see Reflect.h); loading, template copies and the scene dump
// all read the same declaration. Records (the parts of an asset file: a clip's bones, a level's items,
// an asset kind's own fields) are declared the same way and read through the same FieldInfo.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

namespace cw {

class Component;
class Object;
struct LoadContext;
struct CopyContext;

struct FieldInfo {
  std::string name;
  // The field inside its object: a Component* for component types, the record itself for records.
  std::function<void*(void*)> address;
  void (*load)(void* field, const nlohmann::json& value, LoadContext& ctx) = nullptr;
  void (*copy)(void* dst, const void* src, CopyContext& ctx) = nullptr;
  nlohmann::json (*dump)(const void* field) = nullptr;
  bool state = false;  // run-time state: shown in the scene dump and copied, never read from content
  // The numbers a field holds (one for a number, N for a vector; 0 for other types), for range checks.
  int (*numbers)(const void* field, double* out) = nullptr;
  // The range declared for the field's numbers (TypeBuilder::AtLeast / Above / Range); a loaded value
  // outside it is reported and the field keeps its default.
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  bool minExclusive = false;
  bool HasRange() const { return min > -std::numeric_limits<double>::infinity() || max < std::numeric_limits<double>::infinity(); }
  // Records only. When not empty the field must be given (null counts as not given): "missing:
  // <required>" otherwise, and the record cannot be used (nor can it when the field's value is faulty).
  std::string required;
  // Records only: a faulty value (anything inside it included) makes the record unusable.
  bool vital = false;
  // Records only. When not empty, the message for any fault of the field's value ("%v": the value).
  std::string says;
  // Positional records only: how many entries of the list the field takes (3 for a Vec3).
  int width = 1;
};

// The per-frame callbacks of Component, as bits of TypeInfo::frameCallbacks.
namespace FrameCallback {
constexpr uint8_t kPhysicsStep = 1, kUpdate = 2, kLateUpdate = 4, kAll = 7;
}

struct MethodInfo {
  std::string name;
  std::function<void(Component*)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Records only: read from a list, one entry per field in declared order ([time, x, y, z]), rather
  // than from an object of named fields.
  bool positional = false;
  // The per-frame callbacks the type has its own version of (FrameCallback bits): the frame loop calls
  // no other, so the thousands of pieces and meshes of a level cost its loops nothing.
  uint8_t frameCallbacks = FrameCallback::kAll;

  const FieldInfo* FindField(const std::string& fieldName) const;
  const MethodInfo* FindMethod(const std::string& methodName) const;
};

template <class C>
class TypeBuilder;

class TypeRegistry {
 public:
  using Builder = std::function<void(TypeInfo&)>;
  static void Register(const std::string& name, std::type_index type, Builder build);
  static const TypeInfo* Find(const std::string& name);
  static const TypeInfo* Find(std::type_index type);
  static std::vector<std::string> Names();

  // The type's info; a type that was never registered (a test's own component) gets one on first use.
  // Defined in Reflect.h, which builds the info from the type's declaration.
  template <class T>
  static const TypeInfo& Get();

 private:
  static const TypeInfo& Obtain(std::type_index type, const char* fallbackName, const Builder& fallback);
};

}  // namespace cw
