/*
 * Turns JSON values into typed fields and back, driven by the declared fields of a type.
 * LoadRecord walks those fields, sets the path in the context and calls each field's load
 * function, while DumpRecord walks the same list to write them out. Loaders report faults through
 * the shared LoadContext instead of throwing, and LoadRecord compares its fault count before and
 * after a field to learn whether it failed. The path, the wording and the watched field in that
 * context are shared state, so nested loads must restore them or later messages and counts go
 * astray.
 */
#include "engine/scene/Reflect.h"
#include "engine/core/ContentJson.h"

#include <cmath>
#include <cstdio>

#include "engine/core/ContentErrors.h"
#include "engine/core/NearestName.h"
#include "engine/scene/SceneObject.h"

namespace cw {

// A `where` of "Runner/Hand: InputController" and a field "zLimits[1]" give "Runner/Hand:
// InputController.zLimits[1]"; the dot is left out when either part is empty.
std::string LoadContext::FieldPath() const {
  std::string s = where;
  if (!field.empty()) s += (s.empty() ? "" : ".") + field;
  return s;
}

void LoadContext::Error(const std::string& message) const {
  ++faults;
  // Only an exact path match counts: while "bones" is watched, a fault at "bones[2]" raises
  // `faults` but not this.
  if (field == watched) ++watchedFaults;
  ContentErrors::Report(file, FieldPath(), says.empty() ? message : says);
}

// Leaves the fault counts alone, so a warning never makes a record unusable.
void LoadContext::Warn(const std::string& message) const { ContentErrors::Warn(file, FieldPath(), message); }

// Ignores `says` and leaves watchedFaults alone, because the fault lies below the current field.
void LoadContext::ErrorAt(const std::string& name, const std::string& message) const {
  ++faults;
  std::string path = FieldPath();
  ContentErrors::Report(file, path.empty() ? name : path + "." + name, message);
}

const char* JsonTypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "true/false";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    // The signed, unsigned and floating number types all end here.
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
  // `out` is already overwritten at this point, so callers must use it only when the result is
  // true.
  if (!std::isfinite(out)) {
    ctx.Error("expected a finite number");
    return false;
  }
  return true;
}

// A bad entry stops the loop with the earlier ones already written to `out`, so callers pass a
// temporary and assign the real field on success.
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

// Reference fields call this from a deferred step with a copy of their context, so a fault here is
// counted in that copy and not in the load's own total. Without a findObject function no reference
// resolves.
SceneObject* ResolveObjectRef(const std::string& ref, LoadContext& ctx) {
  SceneObject* o = ctx.findObject ? ctx.findObject(ref) : nullptr;
  if (!o) ctx.Error("reference " + ref + " names no object of this tree");
  return o;
}

// The first match in component order wins when an object has several.
Component* FindComponentOf(SceneObject* object, bool (*matches)(Component*)) {
  for (const auto& c : object->Components()) {
    if (matches(c.get())) return c.get();
  }
  return nullptr;
}

// Gives "@Hand" for an object and "@Hand:InputController" for a component; a component without an
// owner shows "?" in its place.
std::string RefName(const Object* o) {
  if (auto* so = dynamic_cast<const SceneObject*>(o)) return "@" + so->name;
  if (auto* c = dynamic_cast<const Component*>(o)) {
    std::string t = c->Type() ? c->Type()->name : "Component";
    return "@" + (c->Owner() ? c->Owner()->name : std::string("?")) + ":" + t;
  }
  return "@?";
}

namespace {
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Replaces the first "%v" only; a message without one passes through unchanged.
std::string FillIn(std::string says, const nlohmann::json& value) {
  if (const size_t at = says.find("%v"); at != std::string::npos) says.replace(at, 2, ContentJson::Excerpt(value));
  return says;
}
}  // namespace

// A field without a range or without numbers passes, and so does an empty optional, whose
// `numbers` returns 0.
bool InRange(const FieldInfo& f, const void* field, LoadContext& ctx) {
  if (!f.HasRange() || !f.numbers) return true;
  // Four slots fit the widest numeric field, a Vec4.
  double v[4];
  const int n = f.numbers(field, v);
  for (int i = 0; i < n; ++i) {
    // The negated comparisons make a NaN count as too low instead of slipping through.
    const bool low = f.minExclusive ? !(v[i] > f.min) : !(v[i] >= f.min);
    if (!low && v[i] <= f.max) continue;
    // An infinite maximum marks a one-sided range, so the text reads "above 0" or "at least 0"
    // instead of "0 .. inf".
    std::string range = f.max == std::numeric_limits<double>::infinity()
                            ? std::string(f.minExclusive ? "above " : "at least ") + Number(f.min)
                            : Number(f.min) + " .. " + Number(f.max);
    ctx.Error("is " + Number(v[i]) + ", expected " + range + "; the default is kept");
    return false;
  }
  return true;
}

bool LoadRecord(const TypeInfo& type, void* record, const void* defaults, const nlohmann::json& j, LoadContext& ctx,
                const char* skipKey) {
  const std::string base = ctx.field;
  const std::string saidBefore = ctx.says;
  // Field names are appended to the enclosing path: base "bones[2]" and name "path" give
  // "bones[2].path".
  auto at = [&](const std::string& name) { return base.empty() ? name : base + "." + name; };
  bool usable = true;
  // A faulty value is reported and the field keeps its default (a list keeps its usable entries). A
  // fault of a required field's own value (not one inside it: a list's left-out entry) makes the record
  // unusable; so does any fault inside a vital one.
  auto load = [&](const FieldInfo& f, const nlohmann::json& value, bool required) {
    ctx.field = at(f.name);
    // A field without its own wording clears the enclosing one, so an outer message does not
    // replace the errors of an inner field.
    ctx.says = f.says.empty() ? "" : FillIn(f.says, value);
    // The outer watch is set aside because `f.load` may enter another record, which watches its
    // own fields through the same two members.
    const std::string watchedBefore = ctx.watched;
    const int watchedFaultsBefore = ctx.watchedFaults;
    ctx.watched = ctx.field;
    ctx.watchedFaults = 0;
    const int before = ctx.faults;
    void* field = f.address(record);
    f.load(field, value, ctx);
    // The range is checked only after a clean load, so one bad value is not reported twice. This
    // must come before the usable test below, since a range fault also counts against a required
    // field.
    if (ctx.faults == before && !InRange(f, field, ctx)) {
      CopyContext none;
      f.copy(field, f.address(const_cast<void*>(defaults)), none);
    }
    ctx.says = saidBefore;
    // With "bones" required, a fault at "bones[2]" leaves the record usable unless the field is
    // also vital, while a fault at "bones" itself does not.
    if ((required && ctx.watchedFaults > 0) || (f.vital && ctx.faults != before)) usable = false;
    ctx.watched = watchedBefore;
    ctx.watchedFaults = watchedFaultsBefore;
  };
  if (type.positional) {
    // A field may take several list entries: a Vec3 followed by a float needs a list of 4,
    // described as "position (3 numbers), radius" if those are their names.
    size_t width = 0;
    std::string form;
    for (const auto& f : type.fields) {
      width += static_cast<size_t>(f.width);
      form += (form.empty() ? "" : ", ") + f.name + (f.width > 1 ? " (" + std::to_string(f.width) + " numbers)" : "");
    }
    if (!j.is_array() || j.size() != width) {
      ctx.field = base;
      ctx.Error("expected [" + form + "], got " + ContentJson::Excerpt(j));
      return false;
    }
    size_t next = 0;
    for (const auto& f : type.fields) {
      if (f.width == 1) {
        // Each positional field is loaded as required, so a fault at its own path makes the record
        // unusable.
        load(f, j[next], true);
      } else {
        // Wider fields expect a list of their own, so their entries are cut out into one; the size
        // check above keeps the iterators within `j`.
        const nlohmann::json part(j.begin() + static_cast<std::ptrdiff_t>(next),
                                  j.begin() + static_cast<std::ptrdiff_t>(next + static_cast<size_t>(f.width)));
        load(f, part, true);
      }
      next += static_cast<size_t>(f.width);
    }
    // `load` leaves the path at the last field; the caller's is put back before returning.
    ctx.field = base;
    return usable;
  }
  if (!j.is_object()) {
    ctx.field = base;
    ctx.Error(std::string("expected an object, got ") + JsonTypeName(j));
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (skipKey && it.key() == skipKey) continue;
    const FieldInfo* f = type.FindField(it.key());
    if (!f) {
      std::vector<std::string> known;
      for (const auto& field : type.fields) known.push_back(field.name);
      ctx.field = at(it.key());
      ctx.Warn("unknown field, left out" + DidYouMean(it.key(), known));
      continue;
    }
    if (!f->required.empty() && it.value().is_null()) continue;  // reported as missing below
    load(*f, it.value(), !f->required.empty());
  }
  // The loop above sees only the keys that are given, so required fields that are absent or null
  // need this second pass.
  for (const auto& f : type.fields) {
    if (f.required.empty()) continue;
    if (const auto* given = ContentJson::Find(j, f.name); given && !given->is_null()) continue;
    ctx.field = at(f.name);
    ctx.Error("missing: " + f.required);
    usable = false;
  }
  ctx.field = base;
  return usable;
}

// Positional records are flattened to match what LoadRecord reads: a Vec3 and a float become one
// list of 4 numbers, not a list inside a list.
nlohmann::json DumpRecord(const TypeInfo& type, const void* record) {
  nlohmann::json out = type.positional ? nlohmann::json::array() : nlohmann::json::object();
  for (const auto& f : type.fields) {
    nlohmann::json v = f.dump(f.address(const_cast<void*>(record)));
    if (!type.positional) out[f.name] = std::move(v);
    else if (v.is_array()) for (auto& e : v) out.push_back(std::move(e));
    else out.push_back(std::move(v));
  }
  return out;
}

}  // namespace detail

// Content holds Euler degrees; a faulty list leaves the quaternion as it was.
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
  // Six digits mean opaque; with eight, the last pair overwrites this.
  out[3] = 255;
  // `i` steps over digit pairs after the '#': "#FF8000" gives pairs at 0, 2 and 4, stored as 255,
  // 128 and 0.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char buf[3] = {s[i + 1], s[i + 2], 0};
    char* end = nullptr;
    long v = std::strtol(buf, &end, 16);
    // Both characters of the pair must be consumed, so "4G", where parsing stops after one, is
    // refused.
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
      ctx.Error("expected \"#RRGGBB\" or \"#RRGGBBAA\" (or [r, g, b, a] in 0..1), got " + ContentJson::Excerpt(j));
      return;
    }
    f = ToColor(Color32{c[0], c[1], c[2], c[3]});
    return;
  }
  float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Anything but a list of 3 is checked as a list of 4, so LoadFloats reports other lengths and
  // types. With 3 entries alpha stays 1.
  const int n = j.is_array() && j.size() == 3 ? 3 : 4;
  if (!detail::LoadFloats(j, v, n, ctx, "numbers 0..1")) return;
  for (int i = 0; i < n; ++i) {
    if (!(v[i] >= 0.0f && v[i] <= 1.0f)) {
      ctx.Error("colour channel " + std::to_string(i) + " is " + ContentJson::Excerpt(j[static_cast<size_t>(i)]) +
                ", outside 0..1");
      return;
    }
  }
  f = {v[0], v[1], v[2], v[3]};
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
  // Collected apart from `f`, so a bad channel leaves the field untouched; a list of 3 keeps alpha
  // 255.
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
    // The limit is the largest 32-bit value, so the cast below loses no bits.
    if (!ContentJson::Integer(j, v) || v < 0 || v > 0xFFFFFFFFll) {
      ctx.Error("layer mask " + ContentJson::Excerpt(j) + " is out of range");
      return;
    }
    f.value = static_cast<uint32_t>(v);
    return;
  }
  if (j.is_array()) {
    // Layers [0, 3] give 1 | 8 = 9; a repeated layer changes nothing and an empty list gives 0.
    uint32_t mask = 0;
    for (const auto& e : j) {
      long long layer = -1;
      // The bound of 31 also keeps the shift below within the mask's 32 bits.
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
