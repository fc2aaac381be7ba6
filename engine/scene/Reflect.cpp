#include "engine/scene/Reflect.h"
#include "engine/core/ContentJson.h"

#include <cmath>

#include "engine/core/ContentErrors.h"
#include "engine/scene/SceneObject.h"

namespace cw {

std::string LoadContext::FieldPath() const {
  std::string s = where;
  if (!field.empty()) s += (s.empty() ? "" : ".") + field;
  return s;
}

void LoadContext::Error(const std::string& message) const { ContentErrors::Report(file, FieldPath(), message); }

const char* JsonTypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "true/false";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return "a number";
  }
}

namespace detail {

bool LoadNumber(const nlohmann::json& j, double& out, LoadContext& ctx) {
  if (!j.is_number()) {
    ctx.Error(std::string("expected a number, got ") + JsonTypeName(j));
    return false;
  }
  out = j.get<double>();
  if (!std::isfinite(out)) {
    ctx.Error("expected a finite number");
    return false;
  }
  return true;
}

bool LoadFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx, const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    ctx.Error("expected a list of " + std::to_string(n) + " " + what + ", got " + ContentJson::Excerpt(j));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!ContentJson::Float(j[static_cast<size_t>(i)], out[i])) {
      ctx.Error("expected a list of " + std::to_string(n) + " " + what + " (each finite and within float range), got " +
                ContentJson::Excerpt(j));
      return false;
    }
  }
  return true;
}

nlohmann::json DumpFloats(const float* v, int n) {
  nlohmann::json a = nlohmann::json::array();
  for (int i = 0; i < n; ++i) a.push_back(v[i]);
  return a;
}

SceneObject* ResolveObjectRef(const std::string& ref, LoadContext& ctx) {
  SceneObject* o = ctx.findObject ? ctx.findObject(ref) : nullptr;
  if (!o) ctx.Error("reference " + ref + " names no object of this tree");
  return o;
}

Component* FindComponentOf(SceneObject* object, bool (*matches)(Component*)) {
  for (const auto& c : object->Components()) {
    if (matches(c.get())) return c.get();
  }
  return nullptr;
}

std::string RefName(const Object* o) {
  if (auto* so = dynamic_cast<const SceneObject*>(o)) return "@" + so->name;
  if (auto* c = dynamic_cast<const Component*>(o)) {
    std::string t = c->Type() ? c->Type()->name : "Component";
    return "@" + (c->Owner() ? c->Owner()->name : std::string("?")) + ":" + t;
  }
  return "@?";
}

}  // namespace detail

void FieldTraits<Quat>::Load(Quat& f, const nlohmann::json& j, LoadContext& ctx) {
  float e[3];
  if (detail::LoadFloats(j, e, 3, ctx, "angles in degrees")) f = EulerToQuat({e[0], e[1], e[2]});
}

nlohmann::json FieldTraits<Quat>::Dump(const Quat& f) {
  Vec3 e = QuatToEuler(f);
  return nlohmann::json::array({e.x, e.y, e.z});
}

namespace {
bool ParseHex(const std::string& s, uint8_t out[4]) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  out[3] = 255;
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char buf[3] = {s[i + 1], s[i + 2], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    if (end != buf + 2) return false;
    out[i / 2] = static_cast<uint8_t>(v);
  }
  return true;
}
}  // namespace

void FieldTraits<Color>::Load(Color& f, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    uint8_t c[4];
    if (!ParseHex(j.get<std::string>(), c)) {
      ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + ContentJson::Excerpt(j));
      return;
    }
    f = ToColor(Color32{c[0], c[1], c[2], c[3]});
    return;
  }
  float v[4];
  if (j.is_array() && j.size() == 3) {
    if (detail::LoadFloats(j, v, 3, ctx, "numbers 0..1")) f = {v[0], v[1], v[2], 1.0f};
    return;
  }
  if (detail::LoadFloats(j, v, 4, ctx, "numbers 0..1")) f = {v[0], v[1], v[2], v[3]};
}

nlohmann::json FieldTraits<Color>::Dump(const Color& f) { return nlohmann::json::array({f.r, f.g, f.b, f.a}); }

void FieldTraits<Color32>::Load(Color32& f, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    uint8_t c[4];
    if (!ParseHex(j.get<std::string>(), c)) {
      ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + ContentJson::Excerpt(j));
      return;
    }
    f = {c[0], c[1], c[2], c[3]};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    ctx.Error("expected a list of 4 numbers 0..255, got " + ContentJson::Excerpt(j));
    return;
  }
  uint8_t c[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < j.size(); ++i) {
    long long v = -1;
    if (!ContentJson::Integer(j[i], v) || v < 0 || v > 255) {
      ctx.Error("expected whole numbers 0..255, got " + ContentJson::Excerpt(j));
      return;
    }
    c[i] = static_cast<uint8_t>(v);
  }
  f = {c[0], c[1], c[2], c[3]};
}

nlohmann::json FieldTraits<Color32>::Dump(const Color32& f) { return nlohmann::json::array({f.r, f.g, f.b, f.a}); }

void FieldTraits<LayerMask>::Load(LayerMask& f, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    long long v = -1;
    if (!ContentJson::Integer(j, v) || v < 0 || v > 0xFFFFFFFFll) {
      ctx.Error("layer mask " + ContentJson::Excerpt(j) + " is out of range");
      return;
    }
    f.value = static_cast<uint32_t>(v);
    return;
  }
  if (j.is_array()) {
    uint32_t mask = 0;
    for (const auto& e : j) {
      long long layer = -1;
      if (!e.is_number_integer() || !ContentJson::Integer(e, layer) || layer < 0 || layer > 31) {
        ctx.Error("expected layer numbers 0..31, got " + ContentJson::Excerpt(j));
        return;
      }
      mask |= 1u << layer;
    }
    f.value = mask;
    return;
  }
  ctx.Error(std::string("expected a mask number or a list of layers, got ") + JsonTypeName(j));
}

}  // namespace cw
