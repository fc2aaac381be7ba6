// Mesh content: {"kind": "mesh", "primitive": NAME, parameters...} with NAME one of
//   box (size [x, y, z]), sphere (radius, segments, rings), capsule (radius, height, segments, rings),
//   cylinder / cone (radius, height, segments), plane (size [x, z], divisions), lathe (profile
//   [[radius, y], ...] from bottom to top, segments);
// or explicit arrays: "vertices" [[x, y, z], ...], optional "normals" (recomputed when absent), "uv"
// [[u, v], ...], and "triangles" [i, ...] or "submeshes" [[i, ...], ...].
#include "engine/mesh/Mesh.h"
#include "engine/mesh/Primitives.h"
#include "engine/scene/Reflect.h"

namespace cw {

void Mesh::Source::Reflect(TypeBuilder<Source>& t) {
  // Any faulty field leaves the mesh out: a shape half as written would only mislead.
  constexpr double kBig = 1e6;
  t.Field("primitive", &Source::primitive).Vital();
  t.Field("size", &Source::size).Vital();
  t.Field("radius", &Source::radius).Range(0, kBig).Says("expected a number in 0.0 .. 1000000.0, got %v").Vital();
  t.Field("height", &Source::height).Range(0, kBig).Says("expected a number in 0.0 .. 1000000.0, got %v").Vital();
  t.Field("segments", &Source::segments).Range(3, 1024).Says("expected a whole number in 3 .. 1024, got %v").Vital();
  t.Field("rings", &Source::rings).Range(2, 1024).Says("expected a whole number in 2 .. 1024, got %v").Vital();
  t.Field("divisions", &Source::divisions).Range(1, 1024).Says("expected a whole number in 1 .. 1024, got %v").Vital();
  t.Field("profile", &Source::profile).Vital();
  t.Field("vertices", &Source::vertices).Vital();
  t.Field("normals", &Source::normals).Vital();
  t.Field("uv", &Source::uv).Vital();
  t.Field("triangles", &Source::triangles).Vital();
  t.Field("submeshes", &Source::submeshes).Vital();
}

namespace {

// The size of a box ([x, y, z]) or a plane ([x, z]), or the fallback when none is given.
template <class V>
bool Size(const Mesh::Source& s, V& out, LoadContext& ctx) {
  if (s.size.empty()) return true;
  if (s.size.size() != static_cast<size_t>(V::length())) {
    ctx.ErrorAt("size", "expected a list of " + std::to_string(V::length()) + " numbers, got " +
                            std::to_string(s.size.size()));
    return false;
  }
  for (int i = 0; i < V::length(); ++i) out[i] = s.size[static_cast<size_t>(i)];
  return true;
}

std::shared_ptr<Mesh> Primitive(const Mesh::Source& s, LoadContext& ctx) {
  const std::string& name = s.primitive;
  const int segments = s.segments.value_or(24);
  if (name == "box") {
    Vec3 size(1.0f);
    return Size(s, size, ctx) ? Primitives::Box(size) : nullptr;
  }
  if (name == "sphere") return Primitives::Sphere(s.radius.value_or(0.5f), segments, s.rings.value_or(16));
  if (name == "capsule")
    return Primitives::Capsule(s.radius.value_or(0.5f), s.height.value_or(2.0f), segments, s.rings.value_or(8));
  if (name == "cylinder") return Primitives::Cylinder(s.radius.value_or(0.5f), s.height.value_or(2.0f), segments);
  if (name == "cone") return Primitives::Cone(s.radius.value_or(0.5f), s.height.value_or(1.0f), segments);
  if (name == "plane") {
    Vec2 size(10.0f);
    return Size(s, size, ctx) ? Primitives::Plane(size, s.divisions.value_or(10)) : nullptr;
  }
  if (name == "lathe") {
    if (s.profile.size() < 2) {
      ctx.ErrorAt("profile", "a lathe needs a profile of at least two [radius, y] points");
      return nullptr;
    }
    return Primitives::Lathe(s.profile, segments);
  }
  ctx.ErrorAt("primitive", "unknown primitive \"" + name + "\" (expected box, sphere, capsule, cylinder, cone, plane or lathe)");
  return nullptr;
}

}  // namespace

std::shared_ptr<Mesh> Mesh::Build(const Source& s, bool usable, LoadContext& ctx) {
  if (!usable) return nullptr;
  if (!s.primitive.empty()) return Primitive(s, ctx);
  if (s.vertices.empty()) {
    ctx.ErrorAt("vertices", "a mesh needs \"primitive\" or \"vertices\"");
    return nullptr;
  }
  auto m = std::make_shared<Mesh>();
  m->vertices = s.vertices;
  m->normals = s.normals;
  m->uv = s.uv;
  if (!s.submeshes.empty()) m->submeshes = s.submeshes;
  else if (!s.triangles.empty()) m->submeshes = {s.triangles};
  if (std::string problem = m->Validate(); !problem.empty()) {
    const std::string field = problem.rfind("normals", 0) == 0 ? "normals" : problem.rfind("uv", 0) == 0 ? "uv" : "triangles";
    ctx.ErrorAt(field, problem);
    return nullptr;
  }
  if (m->normals.empty()) m->RecalculateNormals();
  m->RecalculateBounds();
  m->MarkChanged();
  return m;
}

CW_REGISTER_ASSET(Mesh)

}  // namespace cw
