#include "engine/physics/PhysicsSettings.h"
#include "engine/core/ContentJson.h"

#include <cmath>
#include <string>

namespace cw {

std::shared_ptr<PhysicsSettings> PhysicsSettings::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
  auto s = std::make_shared<PhysicsSettings>();
  if (!j.is_object()) {
    ctx.Error("", "expected an object");
    return s;
  }
  if (j.contains("gravity")) {
    const auto& g = j["gravity"];
    bool ok = g.is_array() && g.size() == 3;
    // Beyond a few hundred units per second squared nothing in a level stays where it is put.
    constexpr double kMaxGravity = 1000;
    for (size_t i = 0; ok && i < 3; ++i) ok = g[i].is_number() && std::fabs(g[i].get<double>()) <= kMaxGravity;
    if (ok) {
      s->gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    } else {
      ctx.Error("gravity", "expected three numbers within -1000 .. 1000, got " + cw::ContentJson::Excerpt(g));
    }
  }
  if (j.contains("ignore")) {
    const auto& list = j["ignore"];
    if (!list.is_array()) {
      ctx.Error("ignore", std::string("expected an array of layer pairs, got ") + list.type_name());
      return s;
    }
    s->ignore.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& p = list[i];
      const std::string field = "ignore[" + std::to_string(i) + "]";
      bool ok = p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer();
      if (ok) {
        const int a = p[0].get<int>(), b = p[1].get<int>();
        if (a >= 0 && a < 32 && b >= 0 && b < 32) {
          s->ignore.emplace_back(a, b);
          continue;
        }
      }
      ctx.Error(field, "expected a pair of layers 0..31, got " + cw::ContentJson::Excerpt(p));
    }
  }
  return s;
}

CW_REGISTER_ASSET(PhysicsSettings)

}  // namespace cw
