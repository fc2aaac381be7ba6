// Helpers for whole-content checks: finding the templates whose root holds a component, and checking
// that a component's named fields hold a value (a reference that points somewhere, a template or asset
// that is named, a list that is not empty), read through the component's declared fields so the check
// names the field exactly as the content spells it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/TypeRegistry.h"

namespace cw {

// Calls `visit` with each template under the content root whose root object holds a T (loading each
// template once; they stay cached).
template <class T>
void ForEachTemplateWithRoot(const std::function<void(const Template&, const T&)>& visit) {
  for (const std::string& path : Assets::ListAll()) {
    if (Assets::KindOf(path) != Template::kAssetKind) continue;
    const auto found = Assets::Load<Template>(path);
    const SceneObject* root = found ? found->Root() : nullptr;
    if (const T* component = root ? root->template GetComponent<T>() : nullptr) visit(*found, *component);
  }
}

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
