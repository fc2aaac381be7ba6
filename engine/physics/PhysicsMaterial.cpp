#include "engine/physics/PhysicsMaterial.h"
#include "engine/core/ContentJson.h"

namespace cw {

namespace {

// Reads an optional number field within [lo, hi]; a bad value is reported and the default kept.
void ReadNumber(const nlohmann::json& j, const char* field, float lo, float hi, float& out, AssetContext& ctx) {
  if (!j.contains(field)) return;
  const auto& v = j[field];
  if (!v.is_number()) {
    ctx.Error(field, std::string("expected a number, got ") + v.type_name());
    return;
  }
  const double d = v.get<double>();
  if (d < lo || d > hi) {
    ctx.Error(field, "value " + cw::ContentJson::Excerpt(v) + " is outside " + cw::ContentJson::Excerpt(lo) + " .. " +
                         cw::ContentJson::Excerpt(hi));
    return;
  }
  out = static_cast<float>(d);
}

}  // namespace

std::shared_ptr<PhysicsMaterial> PhysicsMaterial::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
  auto m = std::make_shared<PhysicsMaterial>();
  if (!j.is_object()) {
    ctx.Error("", "expected an object");
    return m;
  }
  ReadNumber(j, "friction", 0.0f, 1000.0f, m->friction, ctx);
  ReadNumber(j, "bounciness", 0.0f, 1.0f, m->bounciness, ctx);
  return m;
}

CW_REGISTER_ASSET(PhysicsMaterial)

}  // namespace cw
