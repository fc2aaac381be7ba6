#include "level/ItemKinds.h"

#include <algorithm>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "obstacles/PathCutter.h"

CW_REGISTER_ASSET(ItemKinds)

using PrefabType = LevelDefiner::PrefabType;

namespace {
const std::set<std::string> kTableKeys = {"kind", "kinds"};
const std::set<std::string> kRowKeys = {"name", "number", "template", "gap", "role", "clearing", "clubs", "targets"};

const auto& BuiltInNames() { return cw::EnumNames<PrefabType>::names; }

// Reads one field of a row with the engine's field rules; false when it was present and wrong.
template <class T>
bool ReadRowField(const nlohmann::json& row, const char* key, T& out, cw::LoadContext& ctx) {
  auto it = row.find(key);
  if (it == row.end()) return true;
  ctx.field = key;
  // Only faults of this file count: a fault inside the template a row names (or one it includes) is
  // that file's, and the template is used as the game uses it.
  const size_t before = cw::ContentErrors::ReportsAgainst(ctx.file);
  T value = out;
  cw::FieldTraits<T>::Load(value, *it, ctx);
  ctx.field.clear();
  if (cw::ContentErrors::ReportsAgainst(ctx.file) != before) return false;
  out = value;
  return true;
}

bool HasDescendant(const cw::SceneObject* node, const std::string& name) {
  for (const cw::SceneObject* child : node->Children()) {
    if (child->name == name || HasDescendant(child, name)) return true;
  }
  return false;
}

struct Kept {
  std::string root;
  std::shared_ptr<const ItemKinds> table;
};
Kept& KeptTable() {
  static Kept kept;
  return kept;
}
}  // namespace

std::shared_ptr<ItemKinds> ItemKinds::LoadAsset(const nlohmann::json& j, cw::AssetContext& actx) {
  const std::string& file = actx.file;
  if (!j.is_object()) {
    cw::ContentErrors::Report(file, "", "an item kinds table is an object");
    return nullptr;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!kTableKeys.count(it.key())) cw::ContentErrors::Report(file, it.key(), "unknown field");
  }
  auto kindsIt = j.find("kinds");
  if (kindsIt == j.end() || !kindsIt->is_array()) {
    cw::ContentErrors::Report(file, "kinds",
                              kindsIt == j.end() ? "missing: the table lists its kinds"
                                                 : std::string("expected a list, got ") + cw::JsonTypeName(*kindsIt));
    return nullptr;
  }

  auto table = std::make_shared<ItemKinds>();
  std::set<std::string> names;
  std::set<int32_t> numbers;
  cw::LoadContext ctx;
  ctx.file = file;
  for (size_t i = 0; i < kindsIt->size(); ++i) {
    const nlohmann::json& row = (*kindsIt)[i];
    const std::string where = "kinds[" + std::to_string(i) + "]";
    if (!row.is_object()) {
      cw::ContentErrors::Report(file, where, std::string("expected an object, got ") + cw::JsonTypeName(row));
      continue;
    }
    for (auto it = row.begin(); it != row.end(); ++it) {
      if (!kRowKeys.count(it.key())) cw::ContentErrors::Report(file, where + "." + it.key(), "unknown field");
    }
    ItemKind kind;
    ctx.where = where;
    bool ok = true;
    ok &= ReadRowField(row, "name", kind.name, ctx);
    ok &= ReadRowField(row, "number", kind.number, ctx);
    ok &= ReadRowField(row, "template", kind.prefab, ctx);
    ok &= ReadRowField(row, "gap", kind.gap, ctx);
    ok &= ReadRowField(row, "role", kind.role, ctx);
    ok &= ReadRowField(row, "clearing", kind.clearing, ctx);
    ok &= ReadRowField(row, "clubs", kind.clubs, ctx);
    ok &= ReadRowField(row, "targets", kind.targets, ctx);
    ctx.where.clear();
    if (!ok) continue;

    auto fault = [&](const std::string& field, const std::string& message) {
      cw::ContentErrors::Report(file, where + "." + field, message);
      ok = false;
    };
    if (!row.contains("name") || kind.name.empty()) fault("name", "missing: every kind has a name");
    if (!row.contains("number")) fault("number", "missing: every kind has a number");
    if (!row.contains("role")) fault("role", "missing: every kind says what it asks of the player");
    if (!ok) continue;
    if (kind.number < 0 || kind.number > kMaxNumber) {
      fault("number", std::to_string(kind.number) + " is outside 0.." + std::to_string(kMaxNumber));
    } else if (!numbers.insert(kind.number).second) {
      fault("number", std::to_string(kind.number) + " is used by an earlier row");
    }
    if (!names.insert(kind.name).second) fault("name", "\"" + kind.name + "\" is used by an earlier row");
    // The built-in numbers and names are fixed: a row may not move or rename one of them.
    const auto& builtIn = BuiltInNames();
    if (kind.number >= 0 && kind.number < static_cast<int32_t>(builtIn.size()) &&
        kind.name != builtIn[static_cast<size_t>(kind.number)]) {
      fault("name", "\"" + kind.name + "\" at number " + std::to_string(kind.number) + ": that number is the kind " +
                        builtIn[static_cast<size_t>(kind.number)]);
    }
    for (size_t b = 0; b < builtIn.size(); ++b) {
      if (kind.name == builtIn[b] && kind.number != static_cast<int32_t>(b)) {
        fault("number", std::to_string(kind.number) + " for " + kind.name + ", whose number is " + std::to_string(b));
      }
    }
    const bool placesNothing = kind.role == ItemKind::Role::None;
    if (!placesNothing && !kind.prefab) fault("template", "missing: a kind that places something names its template");
    if (placesNothing && kind.prefab) fault("template", "a kind of role None places nothing and names no template");
    if ((kind.role == ItemKind::Role::Wall) != (kind.clearing != ItemKind::Clearing::None)) {
      fault("clearing", kind.role == ItemKind::Role::Wall ? "missing: a wall says how it is cleared (Sweep or Lift)"
                                                          : "only walls are cleared");
    }
    if (kind.gap && kind.prefab && (!kind.prefab->Root() || !kind.prefab->Root()->GetComponent<PathCutter>())) {
      fault("gap", "the template \"" + kind.prefab->assetPath + "\" has no PathCutter on its root to cut the gap");
    }
    for (const std::string& target : kind.targets) {
      if (kind.prefab && kind.prefab->Root() && !HasDescendant(kind.prefab->Root(), target)) {
        fault("targets", "the template \"" + kind.prefab->assetPath + "\" has no child \"" + target + "\"");
      }
    }
    if (ok) table->rows.push_back(std::move(kind));
  }
  for (size_t b = 0; b < BuiltInNames().size(); ++b) {
    if (!table->Find(static_cast<int32_t>(b))) {
      cw::ContentErrors::Report(file, "kinds",
                                std::string("no usable row for the kind ") + BuiltInNames()[b] + " (number " +
                                    std::to_string(b) + "); its items are skipped");
    }
  }
  return table;
}

std::shared_ptr<ItemKinds> ItemKinds::FromJson(const nlohmann::json& j, const std::string& file) {
  cw::AssetContext ctx{file, file};
  auto table = LoadAsset(j, ctx);
  if (table) table->assetPath = file;
  return table;
}

std::shared_ptr<const ItemKinds> ItemKinds::Shipped() {
  Kept& kept = KeptTable();
  if (!kept.table || kept.root != cw::Assets::Root()) {
    kept.root = cw::Assets::Root();
    std::shared_ptr<const ItemKinds> table;
    if (cw::Assets::KindOf(kShippedPath) == kAssetKind) table = cw::Assets::Load<ItemKinds>(kShippedPath);
    kept.table = table ? table : std::make_shared<const ItemKinds>();
  }
  return kept.table;
}

void ItemKinds::Forget() { KeptTable() = Kept{}; }

const ItemKind* ItemKinds::Find(int32_t number) const {
  for (const ItemKind& k : rows) {
    if (k.number == number) return &k;
  }
  return nullptr;
}

const ItemKind* ItemKinds::Find(std::string_view name) const {
  for (const ItemKind& k : rows) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

int32_t ItemKinds::NumberEnd() const {
  int32_t end = 0;
  for (const ItemKind& k : rows) end = std::max(end, k.number + 1);
  return end;
}

std::vector<std::shared_ptr<cw::Template>> ItemKinds::Templates() const {
  std::vector<std::shared_ptr<cw::Template>> out(static_cast<size_t>(NumberEnd()));
  for (const ItemKind& k : rows) out[static_cast<size_t>(k.number)] = k.prefab;
  return out;
}

std::string ItemKinds::NameOf(PrefabType type) {
  if (const ItemKind* k = Shipped()->Find(type)) return k->name;
  const auto i = static_cast<size_t>(type);
  return i < BuiltInNames().size() ? BuiltInNames()[i] : "?";
}

bool ItemKinds::Lookup(std::string_view name, PrefabType& out) {
  if (const ItemKind* k = Shipped()->Find(name)) {
    out = k->Type();
    return true;
  }
  for (size_t b = 0; b < BuiltInNames().size(); ++b) {
    if (name == BuiltInNames()[b]) {
      out = static_cast<PrefabType>(b);
      return true;
    }
  }
  return false;
}

bool ItemKinds::Known(int32_t number) {
  return Shipped()->Find(number) || (number >= 0 && number < static_cast<int32_t>(BuiltInNames().size()));
}

bool ItemKinds::IsGap(PrefabType type) {
  if (const ItemKind* k = Shipped()->Find(type)) return k->gap;
  // Without a table, the three built-in gap kinds.
  return type == PrefabType::GapPlank || type == PrefabType::GapSlideLever || type == PrefabType::GapButtons;
}

std::string ItemKinds::KnownNames() {
  std::set<std::string> seen;
  std::string list;
  auto add = [&](const std::string& n) {
    if (!seen.insert(n).second) return;
    list += (list.empty() ? "" : ", ") + n;
  };
  for (const auto& n : BuiltInNames()) add(n);
  for (const ItemKind& k : Shipped()->All()) add(k.name);
  return list;
}
