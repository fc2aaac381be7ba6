// Mesh content: {"kind": "mesh", "primitive": NAME, parameters...} with NAME one of
//   box (size [x, y, z]), sphere (radius, segments, rings), capsule (radius, height, segments, rings),
//   cylinder / cone (radius, height, segments), plane (size [x, z], divisions), lathe (profile
//   [[radius, y], ...] from bottom to top, segments);
// or explicit arrays: "vertices" [[x, y, z], ...], optional "normals" (recomputed when absent), "uv"
// [[u, v], ...], and "triangles" [i, ...] or "submeshes" [[i, ...], ...].
#include <functional>
#include <map>

#include "engine/mesh/Mesh.h"
#include "engine/core/ContentJson.h"
#include "engine/mesh/Primitives.h"

namespace cw {

namespace {

struct Reader {
  const nlohmann::json& j;
  AssetContext& ctx;
  bool ok = true;

  float Number(const char* field, float fallback, float lo, float hi) {
    if (!j.contains(field)) return fallback;
    const auto& v = j[field];
    if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
      ctx.Error(field, "expected a number in " + cw::ContentJson::Excerpt(lo) + " .. " + cw::ContentJson::Excerpt(hi) +
                           ", got " + cw::ContentJson::Excerpt(v));
      ok = false;
      return fallback;
    }
    return v.get<float>();
  }
  int Count(const char* field, int fallback, int lo, int hi) {
    if (!j.contains(field)) return fallback;
    const auto& v = j[field];
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
      ctx.Error(field, "expected a whole number in " + std::to_string(lo) + " .. " + std::to_string(hi) + ", got " + cw::ContentJson::Excerpt(v));
      ok = false;
      return fallback;
    }
    return v.get<int>();
  }
  template <int N, class V>
  bool Vector(const nlohmann::json& v, const std::string& field, V& out) {
    if (!v.is_array() || v.size() != N) {
      ctx.Error(field, "expected a list of " + std::to_string(N) + " numbers, got " + cw::ContentJson::Excerpt(v));
      ok = false;
      return false;
    }
    for (int i = 0; i < N; ++i) {
      if (!v[i].is_number()) {
        ctx.Error(field, "expected a number at position " + std::to_string(i) + ", got " + cw::ContentJson::Excerpt(v[i]));
        ok = false;
        return false;
      }
      out[i] = v[i].get<float>();
    }
    return true;
  }
  template <int N, class V>
  V Fixed(const char* field, V fallback) {
    if (!j.contains(field)) return fallback;
    V out = fallback;
    return Vector<N>(j[field], field, out) ? out : fallback;
  }
  template <int N, class V>
  bool List(const char* field, std::vector<V>& out) {
    if (!j.contains(field)) return false;
    const auto& v = j[field];
    if (!v.is_array()) {
      ctx.Error(field, "expected a list, got " + cw::ContentJson::Excerpt(v));
      ok = false;
      return false;
    }
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      if (!Vector<N>(v[i], std::string(field) + "[" + std::to_string(i) + "]", out[i])) return false;
    return true;
  }
  bool Indices(const nlohmann::json& v, const std::string& field, std::vector<uint32_t>& out) {
    if (!v.is_array()) {
      ctx.Error(field, "expected a list of vertex indices, got " + cw::ContentJson::Excerpt(v));
      ok = false;
      return false;
    }
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number_integer() || v[i].get<long long>() < 0 || v[i].get<long long>() > 0xffffffffLL) {
        ctx.Error(field + "[" + std::to_string(i) + "]", "expected a vertex index, got " + cw::ContentJson::Excerpt(v[i]));
        ok = false;
        return false;
      }
      out.push_back(v[i].get<uint32_t>());
    }
    return true;
  }
};

std::shared_ptr<Mesh> Primitive(const std::string& name, Reader& r) {
  constexpr float kBig = 1e6f;
  if (name == "box") return Primitives::Box(r.Fixed<3>("size", Vec3(1.0f)));
  if (name == "sphere")
    return Primitives::Sphere(r.Number("radius", 0.5f, 0, kBig), r.Count("segments", 24, 3, 1024), r.Count("rings", 16, 2, 1024));
  if (name == "capsule")
    return Primitives::Capsule(r.Number("radius", 0.5f, 0, kBig), r.Number("height", 2.0f, 0, kBig),
                               r.Count("segments", 24, 3, 1024), r.Count("rings", 8, 2, 1024));
  if (name == "cylinder")
    return Primitives::Cylinder(r.Number("radius", 0.5f, 0, kBig), r.Number("height", 2.0f, 0, kBig), r.Count("segments", 24, 3, 1024));
  if (name == "cone")
    return Primitives::Cone(r.Number("radius", 0.5f, 0, kBig), r.Number("height", 1.0f, 0, kBig), r.Count("segments", 24, 3, 1024));
  if (name == "plane") return Primitives::Plane(r.Fixed<2>("size", Vec2(10.0f)), r.Count("divisions", 10, 1, 1024));
  if (name == "lathe") {
    std::vector<Vec2> profile;
    if (!r.List<2>("profile", profile) || profile.size() < 2) {
      if (r.ok) r.ctx.Error("profile", "a lathe needs a profile of at least two [radius, y] points");
      return nullptr;
    }
    return Primitives::Lathe(profile, r.Count("segments", 24, 3, 1024));
  }
  r.ctx.Error("primitive", "unknown primitive \"" + name + "\" (expected box, sphere, capsule, cylinder, cone, plane or lathe)");
  return nullptr;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("", "expected an object");
    return nullptr;
  }
  Reader r{j, ctx};
  if (j.contains("primitive")) {
    if (!j["primitive"].is_string()) {
      ctx.Error("primitive", "expected a name, got " + cw::ContentJson::Excerpt(j["primitive"]));
      return nullptr;
    }
    auto m = Primitive(j["primitive"].get<std::string>(), r);
    return r.ok ? m : nullptr;
  }
  auto m = std::make_shared<Mesh>();
  if (!r.List<3>("vertices", m->vertices)) {
    if (r.ok) ctx.Error("vertices", "a mesh needs \"primitive\" or \"vertices\"");
    return nullptr;
  }
  r.List<3>("normals", m->normals);
  r.List<2>("uv", m->uv);
  if (j.contains("submeshes")) {
    const auto& lists = j["submeshes"];
    if (!lists.is_array()) {
      ctx.Error("submeshes", "expected a list of triangle lists, got " + cw::ContentJson::Excerpt(lists));
      return nullptr;
    }
    m->submeshes.resize(lists.size());
    for (size_t s = 0; s < lists.size(); ++s)
      r.Indices(lists[s], "submeshes[" + std::to_string(s) + "]", m->submeshes[s]);
  } else if (j.contains("triangles")) {
    m->submeshes.resize(1);
    r.Indices(j["triangles"], "triangles", m->submeshes[0]);
  }
  if (!r.ok) return nullptr;
  if (std::string problem = m->Validate(); !problem.empty()) {
    const std::string field = problem.rfind("normals", 0) == 0 ? "normals" : problem.rfind("uv", 0) == 0 ? "uv" : "triangles";
    ctx.Error(field, problem);
    return nullptr;
  }
  if (m->normals.empty()) m->RecalculateNormals();
  m->RecalculateBounds();
  if (m->uv.size() == m->vertices.size()) m->RecalculateTangents();
  m->MarkChanged();
  return m;
}

CW_REGISTER_ASSET(Mesh)

}  // namespace cw
