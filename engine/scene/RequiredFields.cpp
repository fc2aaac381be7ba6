#include "engine/scene/RequiredFields.h"

namespace cw {

bool FieldIsSet(const Component& component, const TypeInfo& type, const std::string& name) {
  const FieldInfo* field = type.FindField(name);
  if (!field || !field->dump) return false;
  // Reading a field's value never changes the component; the declared accessors take it unqualified.
  const nlohmann::json value = field->dump(field->address(const_cast<Component*>(&component)));
  if (value.is_null()) return false;
  if (value.is_array() || value.is_object()) return !value.empty();
  return true;
}

}  // namespace cw
