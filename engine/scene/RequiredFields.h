// Content checks that a component's named fields hold a value: a reference that points somewhere, a
// template or asset that is named, a list that is not empty. Read through the component's declared
// fields, so the check names the field exactly as the content spells it.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

namespace cw {

// True when the declared field `name` of `component` holds a value (see above); false when it is
// empty or the type declares no such field.
bool FieldIsSet(const Component& component, const TypeInfo& type, const std::string& name);

// Reports each of `names` that is not set on `component`, against `file` and "<where>.<name>", as an
// error or (warn) a warning, with `why` after the field's name. Returns the number reported.
template <class T>
int RequireFields(const T& component, std::initializer_list<const char*> names, const std::string& file,
                  const std::string& where, const std::string& why, bool warn = false) {
  const TypeInfo& type = TypeRegistry::Get<T>();
  int missing = 0;
  for (const char* name : names) {
    if (FieldIsSet(component, type, name)) continue;
    const std::string message = "is not set: " + why;
    if (warn) ContentErrors::Warn(file, where + "." + name, message);
    else ContentErrors::Report(file, where + "." + name, message);
    ++missing;
  }
  return missing;
}

}  // namespace cw
