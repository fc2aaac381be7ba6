#include "engine/scene/Template.h"

#include <functional>
#include <map>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

// Ids and names of the objects of one tree being loaded, for "@id" references.
struct TreeIndex {
  std::map<std::string, SceneObject*> ids;
  std::map<std::string, std::vector<SceneObject*>> names;

  SceneObject* Find(const std::string& ref) const {
    if (ref.size() < 2 || ref[0] != '@') return nullptr;
    std::string body = ref.substr(1);
    std::string head = body, rest;
    size_t slash = body.find('/');
    if (slash != std::string::npos) {
      head = body.substr(0, slash);
      rest = body.substr(slash + 1);
    }
    SceneObject* o = nullptr;
    auto it = ids.find(head);
    if (it != ids.end()) {
      o = it->second;
    } else {
      auto nt = names.find(head);
      if (nt != names.end() && nt->second.size() == 1) o = nt->second[0];
    }
    if (o && !rest.empty()) o = o->FindPath(rest);
    return o;
  }
};

const std::set<std::string> kNodeKeys = {"name", "id", "tag", "layer", "active", "static", "position",
                                         "rotation", "scale", "components", "children", "template"};

void LoadComponent(SceneObject* obj, const nlohmann::json& cj, LoadContext& ctx, const std::string& where) {
  if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
    ContentErrors::Report(ctx.file, where + ": components", "each component is {\"type\": name, \"fields\": {...}}");
    return;
  }
  std::string typeName = cj["type"].get<std::string>();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type || !type->create) {
    ContentErrors::Report(ctx.file, where, "unknown component \"" + typeName + "\"");
    return;
  }
  for (auto it = cj.begin(); it != cj.end(); ++it) {
    if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled") {
      ContentErrors::Report(ctx.file, where + ": " + typeName, "unknown key \"" + it.key() + "\"");
    }
  }
  Component* c = obj->AddComponentOfType(*type);
  if (cj.contains("enabled")) {
    if (cj["enabled"].is_boolean()) c->SetEnabled(cj["enabled"].get<bool>());
    else ContentErrors::Report(ctx.file, where + ": " + typeName + ".enabled", "expected true or false");
  }
  if (!cj.contains("fields")) return;
  const auto& fields = cj["fields"];
  if (!fields.is_object()) {
    ContentErrors::Report(ctx.file, where + ": " + typeName + ".fields", "expected an object of field values");
    return;
  }
  ctx.where = where + ": " + typeName;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const FieldInfo* f = type->FindField(it.key());
    ctx.field = it.key();
    if (!f) {
      ctx.Error("unknown field");
      continue;
    }
    f->load(f->address(c), it.value(), ctx);
  }
  ctx.field.clear();
}

void ApplyPose(SceneObject* obj, const nlohmann::json& node, LoadContext& ctx, const std::string& where) {
  auto vec3 = [&](const char* key, Vec3& out) {
    if (!node.contains(key)) return false;
    ctx.where = where;
    ctx.field = key;
    float v[3];
    bool ok = detail::LoadFloats(node[key], v, 3, ctx, "numbers");
    ctx.field.clear();
    if (ok) out = {v[0], v[1], v[2]};
    return ok;
  };
  Vec3 v;
  if (vec3("position", v)) obj->transform.SetLocalPosition(v);
  if (vec3("rotation", v)) obj->transform.SetLocalEuler(v);
  if (vec3("scale", v)) obj->transform.SetLocalScale(v);
}

SceneObject* LoadNode(const nlohmann::json& node, Scene& scene, SceneObject* parent, LoadContext& ctx,
                      TreeIndex& index, const std::string& parentPath) {
  if (!node.is_object()) {
    ContentErrors::Report(ctx.file, parentPath, "an object node must be a JSON object");
    return nullptr;
  }
  std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "";
  SceneObject* obj = nullptr;
  if (node.contains("template")) {
    if (!node["template"].is_string()) {
      ContentErrors::Report(ctx.file, parentPath + "/" + name + ": template", "expected a template path");
      return nullptr;
    }
    std::string path = node["template"].get<std::string>();
    auto tpl = Assets::Load<Template>(path);
    if (!tpl || !tpl->Root()) {
      ContentErrors::Report(ctx.file, parentPath + "/" + name + ": template", "no template at \"" + path + "\"");
      return nullptr;
    }
    obj = CloneTree(tpl->Root(), scene, parent);
    if (name.empty()) name = obj->name;
  } else {
    if (name.empty()) name = "Object";
    obj = SceneObject::CreateIn(scene, name, parent);
  }
  obj->name = name;
  std::string where = parentPath.empty() ? name : parentPath + "/" + name;
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (!kNodeKeys.count(it.key())) ContentErrors::Report(ctx.file, where, "unknown key \"" + it.key() + "\"");
  }
  if (node.contains("id")) {
    if (node["id"].is_string()) {
      std::string id = node["id"].get<std::string>();
      if (index.ids.count(id)) ContentErrors::Report(ctx.file, where + ": id", "the id \"" + id + "\" is used twice");
      index.ids[id] = obj;
    } else {
      ContentErrors::Report(ctx.file, where + ": id", "expected a string");
    }
  }
  index.names[obj->name].push_back(obj);
  if (node.contains("tag")) {
    if (node["tag"].is_string()) obj->tag = node["tag"].get<std::string>();
    else ContentErrors::Report(ctx.file, where + ": tag", "expected a string");
  }
  if (node.contains("layer")) {
    const auto& l = node["layer"];
    if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31) obj->layer = l.get<int>();
    else ContentErrors::Report(ctx.file, where + ": layer", "expected a layer number 0..31, got " + l.dump());
  }
  if (node.contains("static")) {
    if (node["static"].is_boolean()) obj->isStatic = node["static"].get<bool>();
    else ContentErrors::Report(ctx.file, where + ": static", "expected true or false");
  }
  if (node.contains("active")) {
    if (node["active"].is_boolean()) obj->SetActive(node["active"].get<bool>());
    else ContentErrors::Report(ctx.file, where + ": active", "expected true or false");
  }
  ApplyPose(obj, node, ctx, where);
  if (node.contains("components")) {
    if (!node["components"].is_array()) {
      ContentErrors::Report(ctx.file, where + ": components", "expected a list");
    } else {
      for (const auto& cj : node["components"]) LoadComponent(obj, cj, ctx, where);
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) {
      ContentErrors::Report(ctx.file, where + ": children", "expected a list");
    } else {
      for (const auto& ch : node["children"]) LoadNode(ch, scene, obj, ctx, index, where);
    }
  }
  return obj;
}

// Loads nodes into a prototype scene and resolves their references.
std::vector<SceneObject*> LoadTree(const std::vector<const nlohmann::json*>& nodes, Scene& scene, const std::string& file) {
  LoadContext ctx;
  ctx.file = file;
  TreeIndex index;
  ctx.findObject = [&index](const std::string& ref) { return index.Find(ref); };
  std::vector<SceneObject*> roots;
  for (const auto* n : nodes) {
    if (SceneObject* o = LoadNode(*n, scene, nullptr, ctx, index, "")) roots.push_back(o);
  }
  for (auto& d : ctx.deferred) d();
  return roots;
}

void CollectPairs(const SceneObject* src, SceneObject* dst, CopyContext& ctx,
                  std::vector<std::pair<const Component*, Component*>>& pairs) {
  ctx.map[src] = dst;
  for (size_t i = 0; i < src->Components().size() && i < dst->Components().size(); ++i) {
    ctx.map[src->Components()[i].get()] = dst->Components()[i].get();
    pairs.emplace_back(src->Components()[i].get(), dst->Components()[i].get());
  }
  for (size_t i = 0; i < src->Children().size() && i < dst->Children().size(); ++i) {
    CollectPairs(src->Children()[i], dst->Children()[i], ctx, pairs);
  }
}

SceneObject* CopyStructure(const SceneObject* src, Scene& scene, SceneObject* parent) {
  SceneObject* o = SceneObject::CreateIn(scene, src->name, parent);
  o->tag = src->tag;
  o->layer = src->layer;
  o->isStatic = src->isStatic;
  o->transform.SetLocalPosition(src->transform.LocalPosition());
  o->transform.SetLocalRotation(src->transform.LocalRotation());
  o->transform.SetLocalScale(src->transform.LocalScale());
  for (const auto& c : src->Components()) {
    if (c->IsDestroying() || !c->Type()) continue;
    Component* made = o->AddComponentOfType(*c->Type());
    if (made && !c->IsEnabled()) made->SetEnabled(false);
  }
  o->SetActive(src->ActiveSelf());
  for (SceneObject* ch : src->Children()) CopyStructure(ch, scene, o);
  return o;
}

}  // namespace

SceneObject* CloneTree(const SceneObject* source, Scene& scene, SceneObject* parent) {
  scene.BeginConstruction();
  SceneObject* copy = CopyStructure(source, scene, parent);
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  CollectPairs(source, copy, ctx, pairs);
  for (auto& [s, d] : pairs) {
    for (const auto& f : s->Type()->fields) {
      f.copy(f.address(d), f.address(const_cast<Component*>(s)), ctx);
    }
  }
  scene.EndConstruction(nullptr);
  return copy;
}

Template::Template() = default;
Template::~Template() = default;

std::shared_ptr<Template> Template::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
  if (!j.contains("root")) {
    ctx.Error("root", "missing: a template has one root object");
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->prototypes = std::make_unique<Scene>(false);
  auto roots = LoadTree({&j["root"]}, *t->prototypes, ctx.file);
  if (roots.empty()) return nullptr;
  t->root = roots[0];
  return t;
}

std::shared_ptr<Template> Template::FromNode(const nlohmann::json& node, const std::string& file) {
  auto t = std::make_shared<Template>();
  t->prototypes = std::make_unique<Scene>(false);
  auto roots = LoadTree({&node}, *t->prototypes, file);
  if (roots.empty()) return nullptr;
  t->root = roots[0];
  return t;
}

SceneObject* Template::Instantiate(Vec3 position, Quat rotation, SceneObject* parent) const {
  if (!root) return nullptr;
  Scene& scene = parent ? parent->OwnerScene() : Scene::Current();
  scene.BeginConstruction();
  SceneObject* copy = CloneTree(root, scene, parent);
  copy->transform.SetPose(position, rotation);
  scene.EndConstruction(copy);
  return copy;
}

SceneObject* Template::Instantiate(SceneObject* parent) const {
  if (!root) return nullptr;
  return Instantiate(root->transform.LocalPosition(), root->transform.LocalRotation(), parent);
}

SceneAsset::SceneAsset() = default;
SceneAsset::~SceneAsset() = default;

std::shared_ptr<SceneAsset> SceneAsset::LoadAsset(const nlohmann::json& j, AssetContext& ctx) {
  if (!j.contains("objects") || !j["objects"].is_array()) {
    ctx.Error("objects", "missing: a scene lists its objects");
    return nullptr;
  }
  auto s = std::make_shared<SceneAsset>();
  s->prototypes = std::make_unique<Scene>(false);
  std::vector<const nlohmann::json*> nodes;
  for (const auto& n : j["objects"]) nodes.push_back(&n);
  s->roots = LoadTree(nodes, *s->prototypes, ctx.file);
  return s;
}

std::vector<SceneObject*> SceneAsset::Instantiate() const {
  // All roots are copied in one construction, so references between them are remapped too.
  Scene& scene = Scene::Current();
  scene.BeginConstruction();
  std::vector<SceneObject*> out;
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  for (const SceneObject* r : roots) {
    SceneObject* copy = CopyStructure(r, scene, nullptr);
    CollectPairs(r, copy, ctx, pairs);
    out.push_back(copy);
  }
  for (auto& [src, dst] : pairs) {
    for (const auto& f : src->Type()->fields) f.copy(f.address(dst), f.address(const_cast<Component*>(src)), ctx);
  }
  scene.EndConstruction(nullptr);
  for (SceneObject* o : out) {
    scene.BeginConstruction();
    scene.EndConstruction(o);
  }
  return out;
}

nlohmann::json DumpObject(const SceneObject* o) {
  Vec3 p = o->transform.Position();
  Vec3 r = o->transform.Euler();
  Vec3 s = o->transform.LocalScale();
  nlohmann::json j = {{"name", o->name},
                      {"tag", o->tag},
                      {"layer", o->layer},
                      {"active", o->ActiveSelf()},
                      {"static", o->isStatic},
                      {"id", o->InstanceId()},
                      {"position", {p.x, p.y, p.z}},
                      {"rotation", {r.x, r.y, r.z}},
                      {"scale", {s.x, s.y, s.z}}};
  nlohmann::json comps = nlohmann::json::array();
  for (const auto& c : o->Components()) {
    if (c->IsDestroying()) continue;
    nlohmann::json fields = nlohmann::json::object();
    if (c->Type()) {
      for (const auto& f : c->Type()->fields) fields[f.name] = f.dump(f.address(c.get()));
    }
    comps.push_back({{"type", c->Type() ? c->Type()->name : "?"}, {"enabled", c->IsEnabled()}, {"fields", fields}});
  }
  j["components"] = comps;
  nlohmann::json kids = nlohmann::json::array();
  for (const SceneObject* ch : o->Children()) {
    if (!ch->IsDestroying()) kids.push_back(DumpObject(ch));
  }
  j["children"] = kids;
  return j;
}

nlohmann::json DumpScene(const Scene& scene) {
  nlohmann::json roots = nlohmann::json::array();
  for (const SceneObject* r : scene.RootObjects()) {
    if (!r->IsDestroying()) roots.push_back(DumpObject(r));
  }
  return {{"objects", roots}};
}

CW_REGISTER_ASSET(Template)
CW_REGISTER_ASSET(SceneAsset)

}  // namespace cw
