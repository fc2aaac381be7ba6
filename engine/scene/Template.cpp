/*
 * Turns JSON object trees into prototype objects kept in private scenes, and copies those
 * prototypes into a scene on request. Loading goes from Build through LoadTree to LoadNode, which
 * recurses over children; "@id" references are resolved only after the whole tree exists. Copying
 * also takes two passes: CopyStructure makes the objects and bare components, then the field
 * values are copied with a map from each source object and component to its copy. A fault in one
 * node, component or field is reported and left out, and the rest still loads.
 */
#include "engine/scene/Template.h"
#include "engine/core/ContentJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <functional>
#include <map>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentJson.h"
#include "engine/core/NearestName.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace cw {

namespace {

// Ids and names of the objects of one tree being loaded, for "@id" references.
struct TreeIndex {
  std::map<std::string, SceneObject*> ids;
  // All objects of a name are kept, not just one, so that Find can tell a unique name from a
  // shared one.
  std::map<std::string, std::vector<SceneObject*>> names;

  // Resolves "@head" or "@head/path": "@door/frame/hinge" looks up "door" as an id or name, then
  // walks "frame/hinge" down from that object. Text without the "@", or a lone "@", gives null.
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
    // An id wins over a name. A name counts only when exactly one indexed object has it; with two
    // objects called "Lamp", "@Lamp" finds neither.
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

// Used only to report unknown keys. A key that LoadNode learns to read must be added here too, or
// content using it is reported although it works.
const std::set<std::string> kNodeKeys = {"name", "id", "tag", "layer", "active", "static", "position",
                                         "rotation", "scale", "components", "children", "template"};

// The deepest tree of objects a template or scene may hold, counting the objects of the templates it
// includes. Everything that walks a tree (copying, dumping, destroying) recurses this deep at most.
constexpr int kMaxObjectDepth = 48;
// The most components one object and children one node may list; more would be reported and left out
// (the shipped content uses 6 and 60). A copy of a tree costs frame time in proportion to its size.
constexpr size_t kMaxComponents = 32;
constexpr size_t kMaxChildren = 1000;

// Counts levels, the object itself included: an object without children gives 1, one with a child
// and a grandchild gives 3.
int TreeDepth(const SceneObject* o) {
  int deepest = 0;
  for (const SceneObject* ch : o->Children()) deepest = std::max(deepest, TreeDepth(ch));
  return deepest + 1;
}

// A loaded value outside the field's declared range is reported, and the field gets its default back.
void CheckRange(const FieldInfo& f, const TypeInfo& type, Component* c, LoadContext& ctx, std::unique_ptr<Component>& fresh) {
  if (detail::InRange(f, f.address(c), ctx)) return;
  // The default instance is made for the first value that is out of range and reused for later
  // fields of the same component, so a component without faults costs no extra object.
  if (!fresh) fresh = type.create();
  // An empty map is enough here, since a default value has no source objects to be mapped to
  // copies.
  CopyContext none;
  f.copy(f.address(c), f.address(fresh.get()), none);
}

// Adds one component from its JSON entry. A missing or unknown type drops the whole entry, while a
// bad key, field or "enabled" value is reported and the component stays with what did load. The
// index is used in messages only as long as the type name is not known.
void LoadComponent(SceneObject* obj, const nlohmann::json& cj, LoadContext& ctx, const std::string& where, size_t index) {
  const std::string entry = where + ": components[" + std::to_string(index) + "]";
  const auto* typeField = ContentJson::Find(cj, "type");
  if (!typeField || !typeField->is_string()) {
    ContentErrors::Report(ctx.file, entry + ".type", "each component is {\"type\": name, \"fields\": {...}}");
    return;
  }
  const std::string& typeName = typeField->get_ref<const std::string&>();
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type || !type->create) {
    ContentErrors::Report(ctx.file, entry + ".type",
                          "unknown component " + ContentJson::Excerpt(typeName) + DidYouMean(typeName, TypeRegistry::Names()));
    return;
  }
  for (auto it = cj.begin(); it != cj.end(); ++it) {
    if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled") {
      ContentErrors::Report(ctx.file, where + ": " + typeName, "unknown key " + ContentJson::Excerpt(it.key()));
    }
  }
  Component* c = obj->AddComponentOfType(*type);
  if (const auto* enabled = ContentJson::Find(cj, "enabled")) {
    if (enabled->is_boolean()) c->SetEnabled(enabled->get<bool>());
    else ContentErrors::Report(ctx.file, where + ": " + typeName + ".enabled", "expected true or false");
  }
  const auto* fields = ContentJson::Find(cj, "fields");
  if (!fields) return;
  if (!fields->is_object()) {
    ContentErrors::Report(ctx.file, where + ": " + typeName + ".fields", "expected an object of field values");
    return;
  }
  // ctx.Error builds its message from where and field, so both are set before a field is loaded,
  // and field is cleared at the end so that a later message does not name it.
  ctx.where = where + ": " + typeName;
  std::unique_ptr<Component> fresh;  // a default instance, made only when a value must be put back
  for (auto it = fields->begin(); it != fields->end(); ++it) {
    const FieldInfo* f = type->FindField(it.key());
    ctx.field = it.key();
    if (!f) {
      std::vector<std::string> known;
      for (const auto& field : type->fields) known.push_back(field.name);
      ctx.Error("unknown field" + DidYouMean(it.key(), known));
      continue;
    }
    if (f->state) {
      ctx.Error("is run-time state the component keeps itself; content cannot set it");
      continue;
    }
    // The value is written first and checked in place after, so the range check sees what the
    // field really holds, not the JSON text.
    f->load(f->address(c), it.value(), ctx);
    if (f->HasRange() && f->numbers) CheckRange(*f, *type, c, ctx, fresh);
  }
  ctx.field.clear();
}

// Sets only the parts of the pose the node names. For a node that includes a template, a missing
// key therefore keeps the pose copied from the template's root.
void ApplyPose(SceneObject* obj, const nlohmann::json& node, LoadContext& ctx, const std::string& where) {
  // Returns false both for a missing key and for a faulty value, and leaves the output untouched
  // in either case; LoadFloats gets the context to report the fault.
  auto vec3 = [&](const char* key, Vec3& out) {
    const auto* value = ContentJson::Find(node, key);
    if (!value) return false;
    ctx.where = where;
    ctx.field = key;
    float v[3];
    bool ok = detail::LoadFloats(*value, v, 3, ctx, "numbers");
    ctx.field.clear();
    if (ok) out = {v[0], v[1], v[2]};
    return ok;
  };
  Vec3 v;
  if (vec3("position", v)) obj->transform.SetLocalPosition(v);
  if (vec3("rotation", v)) obj->transform.SetLocalEuler(v);
  if (vec3("scale", v)) {
    // Three finite factors can still have a product that is not: 1e20 on each axis gives 1e60,
    // beyond what a float holds. The scale set before is then kept.
    if (std::isfinite(v.x * v.y * v.z)) obj->transform.SetLocalScale(v);
    else ContentErrors::Report(ctx.file, where + ": scale", "is too large: the object's size is no finite number");
  }
}

// Loads one node under `parent`. `path` is the parent's object path; it is extended for this node and
// restored before returning, so no level of the tree copies it.
SceneObject* LoadNode(const nlohmann::json& node, Scene& scene, SceneObject* parent, LoadContext& ctx,
                      TreeIndex& index, std::string& path, int depth) {
  // The returns before the path is extended need no restoring; each one after it must cut the path
  // back to this length, or the following siblings would be reported under the wrong parent.
  const size_t parentLength = path.size();
  if (!node.is_object()) {
    ContentErrors::Report(ctx.file, path, "an object node must be a JSON object, got " + ContentJson::Excerpt(node));
    return nullptr;
  }
  std::string name(ContentJson::String(node, "name"));
  SceneObject* obj = nullptr;
  if (const auto* tplField = ContentJson::Find(node, "template")) {
    const std::string here = path + (path.empty() ? "" : "/") + (name.empty() ? "?" : name);
    if (!tplField->is_string()) {
      ContentErrors::Report(ctx.file, here + ": template", "expected a template path, got " + ContentJson::Excerpt(*tplField));
      return nullptr;
    }
    const std::string& tplPath = tplField->get_ref<const std::string&>();
    // The template is loaded, with its own file and its own index, before anything is created in
    // this scene, so a failure here leaves nothing to remove.
    auto tpl = Assets::Load<Template>(tplPath);
    if (!tpl || !tpl->Root()) {
      ContentErrors::Report(ctx.file, here + ": template",
                            Assets::WhyNotLoaded(tplPath, Template::kAssetKind) + ": the object is left out");
      return nullptr;
    }
    // The template's root takes this node's level, hence the minus one. At depth 10 a template of
    // depth 39 fits (9 + 39 = 48), one of depth 40 does not. Checking before the copy keeps the
    // depth limit true for the tree as a whole.
    if (depth - 1 + tpl->Depth() > kMaxObjectDepth) {
      ContentErrors::Report(ctx.file, here + ": template",
                            "the included tree makes this one deeper than " + std::to_string(kMaxObjectDepth) +
                                " objects; it is left out");
      return nullptr;
    }
    // The copy is the starting point; the node's other keys are applied on top of it below, and
    // its components and children are added to those of the template.
    obj = CloneTree(tpl->Root(), scene, parent);
    if (name.empty()) name = obj->name;
  } else {
    if (name.empty()) name = "Object";
    obj = SceneObject::CreateIn(scene, name, parent);
  }
  // A template copy arrives with its root's name, so a name given by the node has to be put over
  // it.
  obj->name = name;
  if (!path.empty()) path += '/';
  path += name;
  // An alias of path, not a copy: it grows while a child loads and is right again afterwards only
  // because the child restores the path.
  const std::string& where = path;
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (!kNodeKeys.count(it.key())) ContentErrors::Report(ctx.file, where, "unknown key " + ContentJson::Excerpt(it.key()));
  }
  if (const auto* id = ContentJson::Find(node, "id")) {
    if (!id->is_string()) {
      ContentErrors::Report(ctx.file, where + ": id", "expected a string, got " + ContentJson::Excerpt(*id));
    } else if (index.ids.count(id->get_ref<const std::string&>())) {
      // A second object under the same id would make every "@id" reference ambiguous: the first one stays.
      ContentErrors::Report(ctx.file, where + ": id",
                            "the id " + ContentJson::Excerpt(*id) + " is used twice; this copy is left out");
      // Destroy alone is deferred, so the removal is run at once. The object is gone before its
      // name is indexed and before any child is loaded.
      SceneObject::Destroy(obj);
      scene.RemoveDestroyed();
      path.resize(parentLength);
      return nullptr;
    } else {
      index.ids[id->get_ref<const std::string&>()] = obj;
    }
  }
  // Only the object of the node itself is indexed. Objects inside an included template are reached
  // by a path from it, as in "@lamp/bulb".
  index.names[obj->name].push_back(obj);
  if (const auto* tag = ContentJson::Find(node, "tag")) {
    if (tag->is_string()) obj->tag = tag->get_ref<const std::string&>();
    else ContentErrors::Report(ctx.file, where + ": tag", "expected a string");
  }
  if (const auto* l = ContentJson::Find(node, "layer")) {
    // Stays at -1 unless a whole number is read, and -1 fails the range test as well. A rejected
    // layer leaves the object's present one, which may come from a template.
    long long layer = -1;
    if (ContentJson::Integer(*l, layer) && layer >= 0 && layer <= 31) obj->layer = static_cast<int>(layer);
    else ContentErrors::Report(ctx.file, where + ": layer", "expected a layer number 0..31, got " + ContentJson::Excerpt(*l));
  }
  if (const auto* st = ContentJson::Find(node, "static")) {
    if (st->is_boolean()) obj->isStatic = st->get<bool>();
    else ContentErrors::Report(ctx.file, where + ": static", "expected true or false");
  }
  if (const auto* active = ContentJson::Find(node, "active")) {
    if (active->is_boolean()) obj->SetActive(active->get<bool>());
    else ContentErrors::Report(ctx.file, where + ": active", "expected true or false");
  }
  ApplyPose(obj, node, ctx, where);
  if (const auto* comps = ContentJson::Find(node, "components")) {
    if (!comps->is_array()) {
      ContentErrors::Report(ctx.file, where + ": components", "expected a list");
    } else {
      if (comps->size() > kMaxComponents) {
        ContentErrors::Report(ctx.file, where + ": components",
                              std::to_string(comps->size()) + " components; an object holds at most " +
                                  std::to_string(kMaxComponents) + ", the rest are left out");
      }
      for (size_t i = 0; i < std::min(comps->size(), kMaxComponents); ++i) LoadComponent(obj, (*comps)[i], ctx, where, i);
    }
  }
  if (const auto* kids = ContentJson::Find(node, "children")) {
    if (!kids->is_array()) {
      // A node at depth 48 may list no children, though an empty list passes. The node itself is
      // kept; only what lies below is left out.
      ContentErrors::Report(ctx.file, where + ": children", "expected a list");
    } else if (!kids->empty() && depth + 1 > kMaxObjectDepth) {
      ContentErrors::Report(ctx.file, where + ": children",
                            "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels; the deeper ones are left out");
    } else {
      if (kids->size() > kMaxChildren) {
        ContentErrors::Report(ctx.file, where + ": children",
                              std::to_string(kids->size()) + " children; a node holds at most " +
                                  std::to_string(kMaxChildren) + ", the rest are left out");
      }
      for (size_t i = 0; i < std::min(kids->size(), kMaxChildren); ++i) {
        const auto& ch = (*kids)[i];
        // LoadNode makes the same test, but it knows just the parent's path; here the message can
        // give the position in the list.
        if (!ch.is_object()) {
          ContentErrors::Report(ctx.file, where + ": children[" + std::to_string(i) + "]",
                                "an object node must be a JSON object, got " + ContentJson::Excerpt(ch));
          continue;
        }
        LoadNode(ch, scene, obj, ctx, index, path, depth + 1);
      }
    }
  }
  path.resize(parentLength);
  return obj;
}

// The name a node's object will have: its own, or that of the template it copies.
std::string RootName(const nlohmann::json& node) {
  std::string name(ContentJson::String(node, "name"));
  if (name.empty()) {
    const std::string_view tplPath = ContentJson::String(node, "template");
    if (tplPath.empty()) return "Object";
    auto tpl = Assets::Load<Template>(std::string(tplPath));
    if (tpl && tpl->Root()) name = tpl->Root()->name;
  }
  return name;
}

// Loads nodes into a prototype scene and resolves their references. Root objects of a scene are
// found by name, so a second root of the same name is reported and left out.
std::vector<SceneObject*> LoadTree(const std::vector<const nlohmann::json*>& nodes, Scene& scene, const std::string& file) {
  LoadContext ctx;
  ctx.file = file;
  TreeIndex index;
  // Captures the index by reference, so the context must not be used after this function returns.
  ctx.findObject = [&index](const std::string& ref) { return index.Find(ref); };
  std::vector<SceneObject*> roots;
  std::set<std::string> rootNames;
  std::string path;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const auto* n = nodes[i];
    // A single node has no other root to clash with; LoadNode itself reports it when it is no
    // object.
    if (nodes.size() > 1) {
      if (!n->is_object()) {
        ContentErrors::Report(file, "objects[" + std::to_string(i) + "]",
                              "an object node must be a JSON object, got " + ContentJson::Excerpt(*n));
        continue;
      }
      const std::string name = RootName(*n);
      // The name is taken before the node is loaded, so a later root of the same name is refused
      // even if the first one fails to load.
      if (!name.empty() && !rootNames.insert(name).second) {
        ContentErrors::Report(file, "objects[" + std::to_string(i) + "]",
                              "a second root object named " + ContentJson::Excerpt(name) + "; this copy is left out");
        continue;
      }
    }
    if (SceneObject* o = LoadNode(*n, scene, nullptr, ctx, index, path, 1)) roots.push_back(o);
  }
  // Run after the last node, so that a reference may point to an object further down the file or
  // under another root.
  for (auto& d : ctx.deferred) d();
  return roots;
}

// Walks source and copy side by side and matches components and children by position. The map
// sends each source object and component to its copy; the pairs list what is to be copied field by
// field.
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

// Makes the objects and components with all they need except field values, which the caller copies
// once every target exists. Children are made in source order, because CollectPairs matches them
// by position.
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
    // Only the disabled state is carried over; an enabled source needs no call.
    if (made && !c->IsEnabled()) made->SetEnabled(false);
  }
  o->SetActive(src->ActiveSelf());
  for (SceneObject* ch : src->Children()) CopyStructure(ch, scene, o);
  return o;
}

}  // namespace

// The fields wait until the whole copy is mapped, so a reference from one object of the tree to
// another can be pointed at the copy. The source is left as it is and may belong to another scene.
SceneObject* CloneTree(const SceneObject* source, Scene& scene, SceneObject* parent) {
  scene.BeginConstruction();
  SceneObject* copy = CopyStructure(source, scene, parent);
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  CollectPairs(source, copy, ctx, pairs);
  for (auto& [s, d] : pairs) {
    for (const auto& f : s->Type()->fields) {
      // The cast is there only because address takes a non-const component.
      f.copy(f.address(d), f.address(const_cast<Component*>(s)), ctx);
    }
  }
  scene.EndConstruction(nullptr);
  return copy;
}

// Constructor and destructor are defined in this source, where Scene is a complete type, as
// deleting the prototype scene through its unique_ptr requires.
Template::Template() = default;
Template::~Template() = default;

namespace {
// The name identifies the check, so that it is added once; the component type decides which
// objects it is run on.
struct NamedLoadCheck {
  std::string name;
  std::type_index component;
  Template::LoadCheck check;
};
// A static inside a function is built on first use, so a check can be added during start-up
// whatever the order in which sources are initialised.
std::vector<NamedLoadCheck>& LoadChecks() {
  static std::vector<NamedLoadCheck> checks;  // filled at start-up by the modules' registration
  return checks;
}
}  // namespace

void Template::AddLoadCheck(const std::string& name, std::type_index component, LoadCheck check) {
  for (const auto& c : LoadChecks()) {
    if (c.name == name) return;  // registering a module twice adds nothing
  }
  LoadChecks().push_back({name, component, std::move(check)});
}

// Goes on after a failed check, so one load reports the faults of all of them. Only the object's
// own components count, not those of its children, and the type must match exactly: a component
// derived from the named type does not trigger the check.
bool Template::PassesLoadChecks(SceneObject& object, const std::string& file) {
  bool usable = true;
  for (const auto& c : LoadChecks()) {
    bool holds = false;
    for (const auto& component : object.Components())
      holds = holds || std::type_index(typeid(*component)) == c.component;
    if (holds && !c.check(object, file)) usable = false;
  }
  return usable;
}

void Template::Source::Reflect(TypeBuilder<Source>& t) {
  t.Field("root", &Source::root).Required("a template has one root object");
}

std::shared_ptr<Template> Template::Build(const Source& source, bool usable, LoadContext& ctx) {
  if (!usable) return nullptr;
  auto t = std::make_shared<Template>();
  t->prototypes = std::make_unique<Scene>(false);
  auto roots = LoadTree({source.root}, *t->prototypes, ctx.file);
  if (roots.empty()) return nullptr;
  // One node was passed in, so there is at most one root.
  t->root = roots[0];
  // Stored once, so that LoadNode can test the depth of an included template without walking it
  // each time.
  t->depth = TreeDepth(t->root);
  if (!PassesLoadChecks(*t->root, ctx.file)) return nullptr;
  return t;
}

// Builds a template from JSON already in memory. Unlike Build it does not run the load checks.
// Returns null when the node gives no object.
std::shared_ptr<Template> Template::FromNode(const nlohmann::json& node, const std::string& file) {
  auto t = std::make_shared<Template>();
  t->prototypes = std::make_unique<Scene>(false);
  auto roots = LoadTree({&node}, *t->prototypes, file);
  if (roots.empty()) return nullptr;
  t->root = roots[0];
  t->depth = TreeDepth(t->root);
  return t;
}

SceneObject* Template::Instantiate(Vec3 position, Quat rotation, SceneObject* parent) const {
  if (!root) return nullptr;
  // The parent's scene wins over the current one, so a child is made in the same scene as its
  // parent.
  Scene& scene = parent ? parent->OwnerScene() : Scene::Current();
  // CloneTree opens and closes a construction of its own inside this one. The outer pair keeps
  // construction open until the copy has its pose, and hands the root over when it closes.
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

void SceneAsset::Source::Override::Reflect(TypeBuilder<Override>& t) {
  t.Field("object", &Override::object).Vital();
  t.Field("component", &Override::component).Vital();
  t.Field("fields", &Override::fields);
}

// An override is whole or none: the three together say what it replaces.
bool SceneAsset::Source::Override::Loaded(Override& o, LoadContext& ctx) {
  if (!o.object.empty() && !o.component.empty() && o.fields && o.fields->is_object()) return true;
  ctx.Error("expected {\"object\": name, \"component\": type, \"fields\": {...}}");
  return false;
}

void SceneAsset::Source::Reflect(TypeBuilder<Source>& t) {
  t.Field("objects", &Source::objects);
  t.Field("base", &Source::base).Vital();
  t.Field("overrides", &Source::overrides);
}

namespace {
// The objects of a scene, its base's with the overrides applied when it names one. False when the base
// cannot be had; a faulty override is reported and left out. Faults are named in `ctx`'s file.
bool ResolveBase(const SceneAsset::Source& s, nlohmann::json& objects, LoadContext& ctx, int depth) {
  if (s.base.empty()) {
    // A scene with neither base nor objects yields a JSON null, which Build reports as a missing
    // list.
    objects = s.objects ? *s.objects : nlohmann::json();
    return true;
  }
  if (s.objects) {
    ctx.ErrorAt("objects", "a scene with a base lists no objects of its own; it overrides the base's");
    return false;
  }
  // The scene being built is depth 0, so a chain of up to five bases is accepted. Without the
  // limit a scene that names itself as base would recurse until the stack ran out.
  if (depth > 4) {
    ctx.ErrorAt("base", "bases nest too deep (a base naming itself?)");
    return false;
  }
  nlohmann::json baseJson;
  const std::string baseFile = Assets::Root() + "/" + s.base + ".json";
  SceneAsset::Source base;
  LoadContext baseCtx;  // the base's own faults are named in its own file
  baseCtx.file = baseFile;
  if (!Assets::ReadJson(baseFile, baseJson, false) || !baseJson.is_object() ||
      baseJson.value("kind", "") != SceneAsset::kAssetKind ||
      !FieldTraits<SceneAsset::Source>::LoadUsable(base, baseJson, baseCtx, "kind")) {
    ctx.ErrorAt("base", "no scene at \"" + s.base + "\"");
    return false;
  }
  // The deepest base fills the list first and overrides are applied on the way back, so when two
  // scenes of the chain set the same field, the one nearer to the scene being built wins.
  if (!ResolveBase(base, objects, ctx, depth + 1) || !objects.is_array()) return false;
  for (size_t i = 0; i < s.overrides.size(); ++i) {
    const SceneAsset::Source::Override& o = s.overrides[i];
    nlohmann::json* fields = nullptr;
    bool objectFound = false;
    for (auto& node : objects) {
      if (!node.is_object()) continue;
      // An object with an id is matched by that alone; its name is looked at only when it has
      // none. Objects below the top level are not searched.
      const std::string key = node.contains("id") ? node.value("id", "") : node.value("name", "");
      if (key != o.object) continue;
      objectFound = true;
      for (auto& c : node["components"]) {
        // The first component of the type is taken, so a second one of the same type on that
        // object cannot be overridden.
        if (c.is_object() && c.value("type", "") == o.component) {
          if (!c.contains("fields") || !c["fields"].is_object()) c["fields"] = nlohmann::json::object();
          fields = &c["fields"];
          break;
        }
      }
      break;
    }
    if (!fields) {
      ctx.ErrorAt("overrides[" + std::to_string(i) + "]",
                  objectFound ? "the object \"" + o.object + "\" of the base has no " + o.component
                              : "the base has no top-level object \"" + o.object + "\"");
      continue;
    }
    // Replaces field by field: fields the override does not name keep the base's value, while a
    // named list or object is replaced whole, not merged.
    for (auto it = o.fields->begin(); it != o.fields->end(); ++it) (*fields)[it.key()] = it.value();
  }
  return true;
}
}  // namespace

std::shared_ptr<SceneAsset> SceneAsset::Build(const Source& source, bool usable, LoadContext& ctx) {
  if (!usable) return nullptr;
  nlohmann::json objects;
  if (!ResolveBase(source, objects, ctx, 0)) return nullptr;
  if (!objects.is_array()) {
    ctx.ErrorAt("objects", "missing: a scene lists its objects");
    return nullptr;
  }
  auto s = std::make_shared<SceneAsset>();
  s->prototypes = std::make_unique<Scene>(false);
  std::vector<const nlohmann::json*> nodes;
  // The nodes are pointers into objects, which must stay alive and unchanged until LoadTree has
  // returned.
  for (const auto& n : objects) nodes.push_back(&n);
  s->roots = LoadTree(nodes, *s->prototypes, ctx.file);
  std::vector<SceneObject*> usableRoots;
  for (SceneObject* root : s->roots) {
    if (Template::PassesLoadChecks(*root, ctx.file))
      usableRoots.push_back(root);
    else
      SceneObject::Destroy(root);
  }
  // The failed roots are removed after the loop, and the list is replaced by the usable ones, so
  // roots holds no pointer to a freed object.
  s->prototypes->RemoveDestroyed();
  s->roots = std::move(usableRoots);
  return s;
}

std::vector<SceneObject*> SceneAsset::Instantiate() const {
  // All roots are copied in one construction, so references between them are remapped too.
  Scene& scene = Scene::Current();
  scene.BeginConstruction();
  std::vector<SceneObject*> out;
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  // One context serves all roots, and no field is copied until the last root is mapped. Calling
  // CloneTree for each root would give each its own map, and a reference to another root would not
  // find its copy.
  for (const SceneObject* r : roots) {
    SceneObject* copy = CopyStructure(r, scene, nullptr);
    CollectPairs(r, copy, ctx, pairs);
    out.push_back(copy);
  }
  for (auto& [src, dst] : pairs) {
    for (const auto& f : src->Type()->fields) f.copy(f.address(dst), f.address(const_cast<Component*>(src)), ctx);
  }
  scene.EndConstruction(nullptr);
  // Each root is handed over in a construction of its own, after the fields of all of them are
  // filled. The result keeps the order of the roots in the asset.
  for (SceneObject* o : out) {
    scene.BeginConstruction();
    scene.EndConstruction(o);
  }
  return out;
}

// Describes the present state for reading, not as content to load again: position and rotation
// come from Position and Euler, where loading sets the local ones, and "id" is the instance id.
// Only the scale is local in both.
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
  // Objects and components already marked for destruction are skipped, though they are still in
  // the lists until they are removed.
  for (const auto& c : o->Components()) {
    if (c->IsDestroying()) continue;
    nlohmann::json fields = nlohmann::json::object();
    if (c->Type()) {
      for (const auto& f : c->Type()->fields) fields[f.name] = f.dump(f.address(c.get()));
    }
    // A component without type information is still listed, as "?" with no fields, so the dump
    // does not hide it.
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

// Each line defines the cwRegisterAsset_ function that RegisterSceneTypes declares and calls by
// name, so a type renamed or added here needs the same change there.
CW_REGISTER_ASSET(Template)
CW_REGISTER_ASSET(SceneAsset)

}  // namespace cw
