/*
 * Loads the table of item kinds from JSON and answers questions about a kind by its number or
 * name. LoadAsset reads each row through ItemKind::Reflect, tests it against earlier rows and
 * against ItemKind::Check, and keeps only rows that pass, so one faulty row does not cost the
 * whole table. Shipped keeps one loaded table per content root, and the static queries NameOf,
 * Lookup, Known and IsGap ask that table first, then fall back to the names and numbers compiled
 * into PrefabType. A built-in kind therefore still resolves when its row is absent or was left
 * out.
 */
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
const auto& BuiltInNames() { return cw::EnumNames<PrefabType>::names; }

// Searches depth first through all levels below the node. The node's own name is not compared, so
// a target that names the template's root counts as not found.
bool HasDescendant(const cw::SceneObject* node, const std::string& name) {
  for (const cw::SceneObject* child : node->Children()) {
    if (child->name == name || HasDescendant(child, name)) return true;
  }
  return false;
}

// The cached table together with the content root it was loaded under; Shipped compares that root
// to notice a switch.
struct Kept {
  std::string root;
  std::shared_ptr<const ItemKinds> table;
};
Kept& KeptTable() {
  static Kept kept;
  return kept;
}
}  // namespace

void ItemKind::Reflect(cw::TypeBuilder<ItemKind>& t) {
  t.Field("name", &ItemKind::name).Required("every kind has a name");
  // The lower bound matters beyond the message: Check and Templates cast the number to size_t and
  // index with it, so a negative one would reach far outside their arrays.
  t.Field("number", &ItemKind::number).Required("every kind has a number").Range(0, ItemKinds::kMaxNumber);
  // Only faults of the table's own file count: a fault inside the template a row names is that file's,
  // and the template is used as the game uses it.
  t.Field("template", &ItemKind::prefab).Vital();
  t.Field("gap", &ItemKind::gap).Vital();
  t.Field("role", &ItemKind::role).Required("every kind says what it asks of the player");
  t.Field("clearing", &ItemKind::clearing).Vital();
  t.Field("clubs", &ItemKind::clubs).Vital();
  t.Field("targets", &ItemKind::targets).Vital();
}

bool ItemKind::Check(const ItemKind& kind, cw::LoadContext& ctx) {
  bool ok = true;
  auto fault = [&](const std::string& field, const std::string& message) {
    ctx.ErrorAt(field, message);
    ok = false;
  };
  if (kind.name.empty()) fault("name", "missing: every kind has a name");
  // The built-in numbers and names are fixed: a row may not move or rename one of them.
  const auto& builtIn = BuiltInNames();
  // Expects a number that is not negative, since only the upper end is tested before indexing.
  if (kind.number < static_cast<int32_t>(builtIn.size()) && kind.name != builtIn[static_cast<size_t>(kind.number)]) {
    fault("name", "\"" + kind.name + "\" at number " + std::to_string(kind.number) + ": that number is the kind " +
                      builtIn[static_cast<size_t>(kind.number)]);
  }
  // The reverse of the test above: a built-in name must not sit at another number, even one past
  // the built-in range. A row that carries built-in kind 2's name at number 1 breaks both rules
  // and gets both messages.
  for (size_t b = 0; b < builtIn.size(); ++b) {
    if (kind.name == builtIn[b] && kind.number != static_cast<int32_t>(b)) {
      fault("number", std::to_string(kind.number) + " for " + kind.name + ", whose number is " + std::to_string(b));
    }
  }
  const bool placesNothing = kind.role == Role::None;
  if (!placesNothing && !kind.prefab) fault("template", "missing: a kind that places something names its template");
  if (placesNothing && kind.prefab) fault("template", "a kind of role None places nothing and names no template");
  // Comparing the two conditions with != catches both mismatches at once: a wall with no clearing,
  // and a clearing on something that is not a wall.
  if ((kind.role == Role::Wall) != (kind.clearing != Clearing::None)) {
    fault("clearing", kind.role == Role::Wall ? "missing: a wall says how it is cleared (Sweep or Lift)"
                                              : "only walls are cleared");
  }
  // Runs only with a template present, as a missing one has its own rule above. A template without
  // a root fails here too.
  if (kind.gap && kind.prefab && (!kind.prefab->Root() || !kind.prefab->Root()->GetComponent<PathCutter>())) {
    fault("gap", "the template \"" + kind.prefab->assetPath + "\" has no PathCutter on its root to cut the gap");
  }
  for (const std::string& target : kind.targets) {
    if (kind.prefab && kind.prefab->Root() && !HasDescendant(kind.prefab->Root(), target)) {
      fault("targets", "the template \"" + kind.prefab->assetPath + "\" has no child \"" + target + "\"");
    }
  }
  return ok;
}

void ItemKinds::Source::Reflect(cw::TypeBuilder<Source>& t) {
  t.Field("kinds", &Source::kinds).Required("the table lists its kinds");
}

std::shared_ptr<ItemKinds> ItemKinds::LoadAsset(const nlohmann::json& j, cw::AssetContext& actx) {
  const std::string& file = actx.file;
  cw::LoadContext ctx;
  ctx.file = file;
  Source source;
  if (!cw::FieldTraits<Source>::LoadUsable(source, j, ctx, "kind")) return nullptr;
  if (!source.kinds->is_array()) {
    ctx.ErrorAt("kinds", std::string("expected a list, got ") + cw::JsonTypeName(*source.kinds));
    return nullptr;
  }
  auto table = std::make_shared<ItemKinds>();
  std::set<std::string> names;
  std::set<int32_t> numbers;
  for (size_t i = 0; i < source.kinds->size(); ++i) {
    const std::string where = "kinds[" + std::to_string(i) + "]";
    ctx.field = where;
    ItemKind kind;
    // A row that cannot be read is skipped before its number and name are recorded, so a later row
    // may still use them.
    if (!cw::FieldTraits<ItemKind>::LoadUsable(kind, (*source.kinds)[i], ctx)) continue;
    bool ok = true;
    // The number is claimed here even if the row is later rejected. With two rows numbered 12, the
    // second is reported as a duplicate although the first may have failed Check.
    if (!numbers.insert(kind.number).second) {
      ctx.ErrorAt("number", std::to_string(kind.number) + " is used by an earlier row");
      ok = false;
    }
    if (!names.insert(kind.name).second) {
      ctx.ErrorAt("name", "\"" + kind.name + "\" is used by an earlier row");
      ok = false;
    }
    // The &= operator evaluates Check even when ok is already false, so a duplicate row still has
    // its other faults reported in the same load.
    ok &= ItemKind::Check(kind, ctx);
    if (ok) table->rows.push_back(std::move(kind));
  }
  ctx.field.clear();
  // Runs after all rows are in, because rows may come in any order. A gap here is reported but
  // does not fail the load; a built-in row rejected above is reported a second time, by its
  // effect.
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
  // A changed content root makes the kept table stale, so it is loaded again without a call to
  // Forget.
  if (!kept.table || kept.root != cw::Assets::Root()) {
    kept.root = cw::Assets::Root();
    std::shared_ptr<const ItemKinds> table;
    if (cw::Assets::KindOf(kShippedPath) == kAssetKind) table = cw::Assets::Load<ItemKinds>(kShippedPath);
    // A table that is absent or fails to load is kept as an empty one. Callers can thus
    // dereference the result without a null test, and the load is not tried again until the root
    // changes or Forget is called.
    kept.table = table ? table : std::make_shared<const ItemKinds>();
  }
  return kept.table;
}

// Tables already handed out live on through their shared pointers, but a bare ItemKind pointer
// from Find dies with the last owner of its table.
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

// Gives 0 for an empty table; with rows 0, 3 and 12 it gives 13.
int32_t ItemKinds::NumberEnd() const {
  int32_t end = 0;
  for (const ItemKind& k : rows) end = std::max(end, k.number + 1);
  return end;
}

std::vector<std::shared_ptr<cw::Template>> ItemKinds::Templates() const {
  // Slots start as null and only numbers with a row are filled: rows 0, 1 and 4 give five slots,
  // with 2 and 3 left null.
  std::vector<std::shared_ptr<cw::Template>> out(static_cast<size_t>(NumberEnd()));
  for (const ItemKind& k : rows) out[static_cast<size_t>(k.number)] = k.prefab;
  return out;
}

std::string ItemKinds::NameOf(PrefabType type) {
  // The pointer outlives the temporary returned by Shipped because the cache holds the same table.
  if (const ItemKind* k = Shipped()->Find(type)) return k->name;
  // A negative value turns into a huge size_t, so the single upper bound also sends it to "?".
  const auto i = static_cast<size_t>(type);
  return i < BuiltInNames().size() ? BuiltInNames()[i] : "?";
}

// Leaves out untouched when the name is unknown, so callers must test the result before reading
// it.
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
  // A row's answer is final, even when it says a built-in gap kind cuts nothing.
  if (const ItemKind* k = Shipped()->Find(type)) return k->gap;
  // Without a table, the three built-in gap kinds.
  return type == PrefabType::GapPlank || type == PrefabType::GapSlideLever || type == PrefabType::GapButtons;
}

// Lists built-in names first in enumeration order, then the table's additional names in file
// order; the set drops names present in both.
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
