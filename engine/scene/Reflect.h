// Declaring a component's fields and methods once:
//
//   class PlankObstacle : public cw::Component {
//     CW_COMPONENT(PlankObstacle)
//    public:
//     float speed = 1;
//     static void Reflect(cw::TypeBuilder<PlankObstacle>& t) { t.Field("speed", &PlankObstacle::speed); }
//   };
//   CW_REGISTER_COMPONENT(PlankObstacle)   // in the .cpp
//
// A derived type lists its base's fields with t.Base<BaseType>(). Field types: bool, int32_t, float,
// double, std::string, Vec2/3/4, Quat (Euler degrees in content), Color, Color32, LayerMask, enums
// declared with CW_ENUM, std::vector<T>, std::map<std::string, T> (an object of named values),
// nlohmann::json (kept as written), records (below), Ref<SceneObject>, Ref<component type>,
// std::shared_ptr<asset type>.
//
// Records: any struct with the same static Reflect is a record, read from an object of its declared
// fields (or, declared t.Positional(), from a list of them in order). Asset kinds declare their files
// this way (see Assets.h); a record may nest records and lists of them. Unknown fields are warned of
// with their whole path ("bones[2].rotaton"); t.Required(why) and the ranges make a record that lacks
// or breaks them unusable, and a list of records leaves unusable ones out. A record may add
//   static bool Loaded(Record& r, cw::LoadContext& ctx);   // what the fields alone cannot say
// which runs once its fields are read; false makes it unusable.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/LayerMask.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Math.h"
#include "engine/core/NearestName.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace cw {

class SceneObject;
class Component;

// Where a value being loaded comes from, for messages, and how references inside a tree are found.
struct LoadContext {
  std::string file;   // the content file
  std::string where;  // object path and component, e.g. "Runner/Hand: InputController"
  std::string field;  // the field being read, e.g. "zLimits[1]"
  // Finds an object of the tree being loaded by its reference text ("@id" or "@id/child/path").
  std::function<SceneObject*(const std::string&)> findObject;
  std::vector<std::function<void()>> deferred;  // reference resolution once the whole tree exists
  // When not empty, said instead of any error message (a declared field's own wording).
  std::string says;
  mutable int faults = 0;  // errors reported through this context so far
  int faultsInRecord = 0;  // while a record's Loaded runs: the errors reported by its own fields
  // The field whose own faults (reported at it, not inside it) are counted in watchedFaults.
  std::string watched;
  mutable int watchedFaults = 0;

  void Error(const std::string& message) const;
  void Warn(const std::string& message) const;
  // Reports against `name` below the field being read ("bones[2]" and "path" give "bones[2].path").
  void ErrorAt(const std::string& name, const std::string& message) const;
  std::string FieldPath() const;
};

// Maps the objects and components of a source tree to their copies.
struct CopyContext {
  std::unordered_map<const Object*, Object*> map;
  Object* Remap(Object* source) const {
    auto it = map.find(source);
    return it == map.end() ? source : it->second;
  }
};

const char* JsonTypeName(const nlohmann::json& j);

// Enumerations: CW_ENUM(MyEnum, "First", "Second") gives their names; values count from 0.
template <class E>
struct EnumNames;

#define CW_ENUM(Type, ...)                                         \
  template <>                                                      \
  struct cw::EnumNames<Type> {                                     \
    static constexpr std::array names{__VA_ARGS__};              \
  };

template <class T, class = void>
struct FieldTraits;

template <class T>
concept HasEnumNames = requires { EnumNames<T>::names; };

template <class R>
concept IsRecord = std::is_class_v<R> && requires(TypeBuilder<R>& b) { R::Reflect(b); };
// The declared fields of a record type, built once.
template <class R>
const TypeInfo& RecordType();
// An asset of a declared kind read from JSON in another file (a clip written out inside an animator):
// its faults are named with the path of the field it stands in. Defined below.
// Kinds loaded through their declaration alone (not a LoadAsset of their own with rules on the whole file).
template <class T>
concept DeclaredAsset = !requires { &T::LoadAsset; } && (IsRecord<T> || requires { typename T::Source; });
template <class T>
  requires DeclaredAsset<T>
std::shared_ptr<T> LoadInlineAsset(const nlohmann::json& j, LoadContext& ctx);

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

bool LoadNumber(const nlohmann::json& j, double& out, LoadContext& ctx);
bool LoadFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx, const char* what);
nlohmann::json DumpFloats(const float* v, int n);
SceneObject* ResolveObjectRef(const std::string& ref, LoadContext& ctx);
Component* FindComponentOf(SceneObject* object, bool (*matches)(Component*));
std::string RefName(const Object* o);
// False (reported, "is 5, expected 0 .. 1") when a number of the field lies outside its declared range.
bool InRange(const FieldInfo& f, const void* field, LoadContext& ctx);
// Reads the declared fields of a record at `record` from `j`; a faulty field gets its value from
// `defaults` back. `skipKey` is a key the record's object may hold besides its fields ("kind").
// False when the record cannot be used (see above).
bool LoadRecord(const TypeInfo& type, void* record, const void* defaults, const nlohmann::json& j, LoadContext& ctx,
                const char* skipKey = nullptr);
nlohmann::json DumpRecord(const TypeInfo& type, const void* record);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static void Load(bool& f, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_boolean()) f = j.get<bool>();
    else ctx.Error(std::string("expected true or false, got ") + JsonTypeName(j));
  }
  static void Copy(bool& d, const bool& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const bool& f) { return f; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Load(T& f, const nlohmann::json& j, LoadContext& ctx) {
    double v;
    if (!detail::LoadNumber(j, v, ctx)) return;
    if constexpr (std::is_integral_v<T>) {
      long long whole;
      if (!ContentJson::Integer(j, whole)) {
        ctx.Error("expected a whole number, got " + ContentJson::Excerpt(j));
        return;
      }
      if (whole < static_cast<long long>(std::numeric_limits<T>::min()) ||
          (whole > 0 && static_cast<unsigned long long>(whole) > static_cast<unsigned long long>(std::numeric_limits<T>::max()))) {
        ctx.Error("number " + ContentJson::Excerpt(j) + " is out of range");
        return;
      }
      f = static_cast<T>(whole);
    } else {
      if (std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max())) {
        ctx.Error("number " + ContentJson::Excerpt(j) + " is out of range");
        return;
      }
      f = static_cast<T>(v);
    }
  }
  static void Copy(T& d, const T& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const T& f) { return f; }
};

template <>
struct FieldTraits<std::string> {
  static void Load(std::string& f, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) f = j.get<std::string>();
    else ctx.Error(std::string("expected a string, got ") + JsonTypeName(j));
  }
  static void Copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const std::string& f) { return f; }
};

template <int N, class V>
struct FloatVecTraits {
  static void Load(V& f, const nlohmann::json& j, LoadContext& ctx) {
    float tmp[N];
    if (detail::LoadFloats(j, tmp, N, ctx, "numbers")) {
      for (int i = 0; i < N; ++i) f[i] = tmp[i];
    }
  }
  static void Copy(V& d, const V& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const V& f) {
    float tmp[N];
    for (int i = 0; i < N; ++i) tmp[i] = f[i];
    return detail::DumpFloats(tmp, N);
  }
};
template <>
struct FieldTraits<Vec2> : FloatVecTraits<2, Vec2> {};
template <>
struct FieldTraits<Vec3> : FloatVecTraits<3, Vec3> {};
template <>
struct FieldTraits<Vec4> : FloatVecTraits<4, Vec4> {};

template <>
struct FieldTraits<Quat> {
  static void Load(Quat& f, const nlohmann::json& j, LoadContext& ctx);
  static void Copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const Quat& f);
};
template <>
struct FieldTraits<Color> {
  static void Load(Color& f, const nlohmann::json& j, LoadContext& ctx);
  static void Copy(Color& d, const Color& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const Color& f);
};
template <>
struct FieldTraits<Color32> {
  static void Load(Color32& f, const nlohmann::json& j, LoadContext& ctx);
  static void Copy(Color32& d, const Color32& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const Color32& f);
};
template <>
struct FieldTraits<LayerMask> {
  static void Load(LayerMask& f, const nlohmann::json& j, LoadContext& ctx);
  static void Copy(LayerMask& d, const LayerMask& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const LayerMask& f) { return f.value; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Load(E& f, const nlohmann::json& j, LoadContext& ctx) {
    static_assert(HasEnumNames<E>, "declare the enumeration's names with CW_ENUM");
    const auto& names = EnumNames<E>::names;
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      for (size_t i = 0; i < names.size(); ++i) {
        if (s == names[i]) {
          f = static_cast<E>(i);
          return;
        }
      }
      std::string list;
      for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::string(names[i]);
      const std::string hint = DidYouMean(s, std::vector<std::string>(names.begin(), names.end()));
      ctx.Error("unknown value \"" + s + "\"" + (hint.empty() ? " (expected one of " + list + ")" : hint));
    } else if (j.is_number_integer() || j.is_number_unsigned()) {
      long long v = -1;
      if (!ContentJson::Integer(j, v) || v < 0 || v >= static_cast<long long>(names.size())) {
        ctx.Error("value " + ContentJson::Excerpt(j) + " is out of range 0.." + std::to_string(names.size() - 1));
        return;
      }
      f = static_cast<E>(v);
    } else {
      ctx.Error(std::string("expected a name or a number, got ") + JsonTypeName(j));
    }
  }
  static void Copy(E& d, const E& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const E& f) {
    const auto& names = EnumNames<E>::names;
    size_t i = static_cast<size_t>(f);
    if (i < names.size()) return names[i];
    return static_cast<long long>(i);
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Load(std::vector<T>& f, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error(std::string("expected a list, got ") + JsonTypeName(j));
      return;
    }
    std::string base = ctx.field;
    f.clear();
    if constexpr (IsRecord<T>) {
      // An unusable record is reported and left out; the others stay.
      for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = base + "[" + std::to_string(i) + "]";
        T record{};
        if (FieldTraits<T>::LoadUsable(record, j[i], ctx)) f.push_back(std::move(record));
      }
    } else {
      f.resize(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = base + "[" + std::to_string(i) + "]";
        FieldTraits<T>::Load(f[i], j[i], ctx);
      }
    }
    ctx.field = base;
  }
  static void Copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& ctx) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], ctx);
  }
  static nlohmann::json Dump(const std::vector<T>& f) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : f) out.push_back(FieldTraits<T>::Dump(v));
    return out;
  }
};

// An object of named values ({"_Color2": "#102030"}); a faulty value is reported and left out.
template <class T>
struct FieldTraits<std::map<std::string, T>> {
  static void Load(std::map<std::string, T>& f, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) {
      ctx.Error(std::string("expected an object of named values, got ") + JsonTypeName(j));
      return;
    }
    const std::string base = ctx.field;
    f.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
      ctx.field = base + (base.empty() ? "" : ".") + it.key();
      T value{};
      bool usable;
      if constexpr (IsRecord<T>) {
        usable = FieldTraits<T>::LoadUsable(value, it.value(), ctx);
      } else {
        const int before = ctx.faults;
        FieldTraits<T>::Load(value, it.value(), ctx);
        usable = ctx.faults == before;
      }
      if (usable) f.emplace(it.key(), std::move(value));
    }
    ctx.field = base;
  }
  static void Copy(std::map<std::string, T>& d, const std::map<std::string, T>& s, CopyContext& ctx) {
    d.clear();
    for (const auto& [k, v] : s) FieldTraits<T>::Copy(d[k], v, ctx);
  }
  static nlohmann::json Dump(const std::map<std::string, T>& f) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : f) out[k] = FieldTraits<T>::Dump(v);
    return out;
  }
};

// A value that may be left out: empty then, and set when the file gives it.
template <class T>
struct FieldTraits<std::optional<T>> {
  static void Load(std::optional<T>& f, const nlohmann::json& j, LoadContext& ctx) {
    T value = f.value_or(T{});
    if constexpr (IsRecord<T>) {
      if (FieldTraits<T>::LoadUsable(value, j, ctx)) f = std::move(value);
    } else {
      const int before = ctx.faults;
      FieldTraits<T>::Load(value, j, ctx);
      if (ctx.faults == before) f = std::move(value);
    }
  }
  static void Copy(std::optional<T>& d, const std::optional<T>& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const std::optional<T>& f) { return f ? FieldTraits<T>::Dump(*f) : nlohmann::json(); }
};

// A value kept as written, for what its own reader walks (a template's tree of objects).
template <>
struct FieldTraits<nlohmann::json> {
  static void Load(nlohmann::json& f, const nlohmann::json& j, LoadContext&) { f = j; }
  static void Copy(nlohmann::json& d, const nlohmann::json& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const nlohmann::json& f) { return f; }
};
// The same without a copy: the value inside the file being read, for a reader that walks it before the
// file is let go (a scene's objects; thousands of them are not copied to be read once).
template <>
struct FieldTraits<const nlohmann::json*> {
  static void Load(const nlohmann::json*& f, const nlohmann::json& j, LoadContext&) { f = &j; }
  static void Copy(const nlohmann::json*& d, const nlohmann::json* const& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const nlohmann::json* const& f) { return f ? *f : nlohmann::json(); }
};

template <class R>
struct FieldTraits<R, std::enable_if_t<IsRecord<R>>> {
  // False when the record cannot be used; its faults are reported.
  static bool LoadUsable(R& f, const nlohmann::json& j, LoadContext& ctx, const char* skipKey = nullptr) {
    static const R defaults{};
    const int before = ctx.faults;
    if (!detail::LoadRecord(RecordType<R>(), &f, &defaults, j, ctx, skipKey)) return false;
    if constexpr (requires { R::Loaded(f, ctx); }) {
      ctx.faultsInRecord = ctx.faults - before;
      return R::Loaded(f, ctx);
    }
    return true;
  }
  static void Load(R& f, const nlohmann::json& j, LoadContext& ctx) {
    R loaded{};
    if (LoadUsable(loaded, j, ctx)) f = std::move(loaded);
  }
  static void Copy(R& d, const R& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const R& f) { return detail::DumpRecord(RecordType<R>(), &f); }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static void Load(Ref<T>& f, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      f = nullptr;
      return;
    }
    if (!j.is_string() || j.get<std::string>()[0] != '@') {
      ctx.Error("expected a reference \"@id\" or null, got " + ContentJson::Excerpt(j));
      return;
    }
    std::string ref = j.get<std::string>();
    LoadContext where = ctx;  // the resolution runs later; keep the message's place
    where.deferred.clear();
    Ref<T>* slot = &f;
    ctx.deferred.push_back([slot, ref, where]() mutable {
      SceneObject* o = detail::ResolveObjectRef(ref, where);
      if (!o) return;
      if constexpr (std::is_same_v<T, SceneObject>) {
        *slot = o;
      } else {
        Component* c = detail::FindComponentOf(o, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        if (!c) {
          where.Error("the object " + ref + " has no component of the field's type");
          return;
        }
        *slot = dynamic_cast<T*>(c);
      }
    });
  }
  static void Copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
    T* src = s.Get();
    if (!src) {
      d = nullptr;
      return;
    }
    d = static_cast<T*>(ctx.Remap(static_cast<Object*>(src)));
  }
  static nlohmann::json Dump(const Ref<T>& f) {
    T* t = f.Get();
    if (!t) return nullptr;
    return detail::RefName(t);
  }
};

template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  static void Load(std::shared_ptr<A>& f, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      f = nullptr;
      return;
    }
    if constexpr (DeclaredAsset<A>) {
      // A declared kind may be written out in place of its path.
      if (j.is_object()) {
        if (const auto* kind = ContentJson::Find(j, "kind"); kind && *kind != A::kAssetKind) {
          ctx.Error(std::string("expected a ") + A::kAssetKind + " written out here, got a kind " + ContentJson::Excerpt(*kind));
          return;
        }
        f = LoadInlineAsset<A>(j, ctx);
        if (!f) ctx.Error(std::string("the ") + A::kAssetKind + " written out here cannot be used");
        return;
      }
    }
    if (!j.is_string()) {
      ctx.Error(std::string("expected an asset path, got ") + JsonTypeName(j));
      return;
    }
    std::string path = j.get<std::string>();
    f = Assets::Load<A>(path);
    if (!f) ctx.Error(Assets::WhyNotLoaded(path, A::kAssetKind));
  }
  static void Copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, CopyContext&) { d = s; }
  static nlohmann::json Dump(const std::shared_ptr<A>& f) {
    if (!f) return nullptr;
    return f->assetPath;
  }
};

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info(info) {}

  template <class F, class Owner>
  TypeBuilder& Field(const std::string& name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>);
    FieldInfo f;
    f.name = name;
    if constexpr (IsRecord<C> && !std::is_base_of_v<Component, C>) {
      f.address = [member](void* o) -> void* { return &(static_cast<C*>(o)->*member); };
    } else {
      f.address = [member](void* o) -> void* { return &(static_cast<C*>(static_cast<Component*>(o))->*member); };
    }
    f.load = [](void* p, const nlohmann::json& j, LoadContext& ctx) { FieldTraits<F>::Load(*static_cast<F*>(p), j, ctx); };
    f.copy = [](void* d, const void* s, CopyContext& ctx) {
      FieldTraits<F>::Copy(*static_cast<F*>(d), *static_cast<const F*>(s), ctx);
    };
    f.dump = [](const void* p) { return FieldTraits<F>::Dump(*static_cast<const F*>(p)); };
    if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>) {
      f.numbers = [](const void* p, double* out) {
        out[0] = static_cast<double>(*static_cast<const F*>(p));
        return 1;
      };
    } else if constexpr (std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> || std::is_same_v<F, Vec4>) {
      f.numbers = [](const void* p, double* out) {
        const F& v = *static_cast<const F*>(p);
        for (int i = 0; i < F::length(); ++i) out[i] = static_cast<double>(v[i]);
        return static_cast<int>(F::length());
      };
      f.width = static_cast<int>(F::length());
    } else if constexpr (std::is_same_v<F, Quat>) {
      f.width = 3;
    } else if constexpr (detail::IsOptional<F>::value) {
      if constexpr (std::is_arithmetic_v<typename F::value_type> && !std::is_same_v<typename F::value_type, bool>) {
        f.numbers = [](const void* p, double* out) {
          const F& v = *static_cast<const F*>(p);
          if (v) out[0] = static_cast<double>(*v);
          return v ? 1 : 0;
        };
      }
    }
    last = name;
    for (auto& existing : info.fields) {
      if (existing.name == name) {
        existing = std::move(f);
        return *this;
      }
    }
    info.fields.push_back(std::move(f));
    return *this;
  }

  // Run-time state the component keeps: shown in the scene dump (and copied with the component) but
  // never set from content, where naming it is reported.
  template <class F, class Owner>
  TypeBuilder& State(const std::string& name, F Owner::*member) {
    Field(name, member);
    for (auto& f : info.fields) {
      if (f.name == name) f.state = true;
    }
    return *this;
  }

  // Ranges for the numbers of the field declared last (each number of a vector): loaded values
  // outside it are reported and the field keeps its default.
  TypeBuilder& AtLeast(double lo) { return SetRange(lo, std::numeric_limits<double>::infinity(), false); }
  TypeBuilder& Above(double lo) { return SetRange(lo, std::numeric_limits<double>::infinity(), true); }
  TypeBuilder& Range(double lo, double hi) { return SetRange(lo, hi, false); }

  // Records: the field declared last must be given; `why` ends the message "missing: <why>".
  TypeBuilder& Required(const std::string& why) {
    for (auto& f : info.fields) {
      if (f.name == last) f.required = why;
    }
    return *this;
  }
  // Records: the message for any fault of the field declared last ("%v" stands for the value given).
  TypeBuilder& Says(const std::string& message) {
    for (auto& f : info.fields) {
      if (f.name == last) f.says = message;
    }
    return *this;
  }
  // Records: a faulty value of the field declared last makes the record unusable, given or not.
  TypeBuilder& Vital() {
    for (auto& f : info.fields) {
      if (f.name == last) f.vital = true;
    }
    return *this;
  }
  // Records: read from a list of the fields' values in declared order.
  TypeBuilder& Positional() {
    info.positional = true;
    return *this;
  }

  template <class Owner>
  TypeBuilder& Method(const std::string& name, void (Owner::*method)()) {
    static_assert(std::is_base_of_v<Owner, C>);
    info.methods.push_back({name, [method](Component* c) { (static_cast<C*>(c)->*method)(); }});
    return *this;
  }

  // Declares the fields and methods of a base component type on this type too.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, C>);
    TypeBuilder<B> base(info);
    B::Reflect(base);
    return *this;
  }

 private:
  TypeBuilder& SetRange(double lo, double hi, bool exclusive) {
    for (auto& f : info.fields) {
      if (f.name == last) {
        f.min = lo;
        f.max = hi;
        f.minExclusive = exclusive;
      }
    }
    return *this;
  }

  TypeInfo& info;
  std::string last;  // the field declared last, which a range applies to
};

// The per-frame callbacks T has its own version of: one declared in T or in a class between it and
// Component makes &T::OnUpdate point into that class instead of into Component. One declared out of
// reach (private) counts as its own.
#define CW_OWN_CALLBACK(Name, Bit) \
  (requires { requires std::is_same_v<decltype(&T::Name), void (Component::*)()>; } ? 0 : (Bit))
template <class T>
constexpr uint8_t FrameCallbacksOf() {
  return static_cast<uint8_t>(CW_OWN_CALLBACK(OnPhysicsStep, FrameCallback::kPhysicsStep) |
                              CW_OWN_CALLBACK(OnUpdate, FrameCallback::kUpdate) |
                              CW_OWN_CALLBACK(OnLateUpdate, FrameCallback::kLateUpdate));
}
#undef CW_OWN_CALLBACK

template <class T>
void BuildTypeInfo(TypeInfo& info) {
  if constexpr (requires { T::kTypeName; }) info.name = T::kTypeName;
  if constexpr (std::is_base_of_v<Component, T>) info.frameCallbacks = FrameCallbacksOf<T>();
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
  }
  if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
    TypeBuilder<T> b(info);
    T::Reflect(b);
  }
}

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    static_assert(requires(TypeBuilder<T>& b) { T::Reflect(b); },
                  "a registered component declares static void Reflect(cw::TypeBuilder<Self>&)");
    TypeRegistry::Register(name, std::type_index(typeid(T)), [](TypeInfo& info) { BuildTypeInfo<T>(info); });
  }
};

}  // namespace cw

namespace cw {
template <class R>
const TypeInfo& RecordType() {
  static const TypeInfo info = [] {
    TypeInfo built;
    TypeBuilder<R> b(built);
    R::Reflect(b);
    return built;
  }();
  return info;
}

template <class T>
  requires DeclaredAsset<T>
std::shared_ptr<T> LoadInlineAsset(const nlohmann::json& j, LoadContext& ctx) {
  if constexpr (requires { typename T::Source; }) {
    // The file describes how to make the asset: the kind's Build makes it from what was read, faults
    // and all (ctx.faults counts them).
    typename T::Source source{};
    const bool usable = FieldTraits<typename T::Source>::LoadUsable(source, j, ctx, "kind");
    return T::Build(source, usable, ctx);
  } else {
    auto asset = std::make_shared<T>();
    if (!FieldTraits<T>::LoadUsable(*asset, j, ctx, "kind")) return nullptr;
    return asset;
  }
}

template <class T>
std::shared_ptr<Asset> LoadDeclaredAsset(const nlohmann::json& j, AssetContext& actx) {
  LoadContext ctx;
  ctx.file = actx.file;
  return LoadInlineAsset<T>(j, ctx);
}

// An asset of a declared kind from JSON given in code (tests, tools); faults are reported against
// `file`, which also becomes its asset path.
template <class T>
std::shared_ptr<T> AssetFromJson(const nlohmann::json& j, const std::string& file = "<code>") {
  AssetContext ctx{file, file};
  auto asset = std::dynamic_pointer_cast<T>(LoadDeclaredAsset<T>(j, ctx));
  if (asset) asset->assetPath = file;
  return asset;
}

template <class T>
const TypeInfo& TypeRegistry::Get() {
  static const TypeInfo* cached = nullptr;
  if (cached) return *cached;
  cached = &Obtain(std::type_index(typeid(T)), typeid(T).name(), [](TypeInfo& info) { BuildTypeInfo<T>(info); });
  return *cached;
}
}  // namespace cw

// Inside the class body.
#define CW_COMPONENT(Type) \
 public:                   \
  static constexpr const char* kTypeName = #Type;

// In the type's .cpp, at namespace scope: defines cwRegisterComponent_Type(), which the module's
// registration function (engine/physics/PhysicsTypes.cpp, ...) calls. A type missing from that
// function is unknown to content.
#define CW_REGISTER_COMPONENT(Type) \
  void cwRegisterComponent_##Type() { ::cw::ComponentRegistrar<Type> registrar{#Type}; }

// A test's own component type: registered as its test program starts (test sources are linked
// whole, so the static registrar always runs).
#define CW_REGISTER_TEST_COMPONENT(Type) \
  static const ::cw::ComponentRegistrar<Type> cwRegistrar_##Type{#Type};
