// The item kinds table (asset kind "itemKinds", content/Items/ItemKinds.json): one row per kind of
// track item — its name, its `PrefabType` number, its template, whether it cuts a gap, and what a player
// has to do about it (its role, and for walls how they are cleared). The level builder takes its
// templates from it, level definitions read kind names through it, and the autoplay reads roles here
// instead of guessing from names. Any game folder may include this header; it depends on nothing of
// the game's but LevelDefiner's enumeration.
//
// The shipped table is loaded once per content root (Shipped()). Rows whose number is one of the
// built-in `PrefabType` values must carry that value's name; rows with higher numbers are kinds added
// by content alone. The format is described in level/README.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"
#include "level/LevelDefiner.h"

namespace cw {
class Template;
}  // namespace cw

struct ItemKind {
  // What the item asks of the player.
  enum class Role : int32_t {
    None = 0,    // places nothing (Empty)
    Wall = 1,    // loose pieces across the lane: knock them off before the runner reaches them
    Plank = 2,   // a loose plank beside the lane: pays points when pushed into the middle, blocks nothing
    GapPlank = 3,   // a gap bridged by pushing its plank across
    Lever = 4,      // a gap bridged by pushing its lever to the other side
    Buttons = 5,    // a gap bridged by striking both of its buttons
    Checkpoint = 6, // a flag gate the runner speeds through
    Shield = 7,     // a pickup that saves the runner from one hit
    Club = 8,       // a loose object to pick up and swing
  };
  // How a wall is cleared.
  enum class Clearing : int32_t {
    None = 0,   // not a wall
    Sweep = 1,  // low enough for strokes across the lane at the wall's depth
    Lift = 2,   // taller than the hand reaches flat: it has a lift volume the hand rides up before striking
  };

  std::string name;
  int32_t number = 0;
  std::shared_ptr<cw::Template> prefab;  // none for a kind that places nothing
  bool gap = false;                      // cuts a gap into the track once placed
  Role role = Role::None;
  Clearing clearing = Clearing::None;
  bool clubs = false;                    // holds loose objects the hand can pick up and swing
  std::vector<std::string> targets;      // objects inside the item the hand must reach, by name (at any depth)

  LevelDefiner::PrefabType Type() const { return static_cast<LevelDefiner::PrefabType>(number); }

  // A row of the table; any faulty field leaves the row out.
  static void Reflect(cw::TypeBuilder<ItemKind>& t);
  // The rules of one row, checked by the table after the rules across rows: the built-in numbers keep
  // their names, a kind that places something names a template with what the row says it holds.
  static bool Check(const ItemKind& kind, cw::LoadContext& ctx);
};

CW_ENUM(ItemKind::Role, "None", "Wall", "Plank", "GapPlank", "Lever", "Buttons", "Checkpoint", "Shield", "Club")
CW_ENUM(ItemKind::Clearing, "None", "Sweep", "Lift")

class ItemKinds : public cw::Asset {
  CW_ASSET(ItemKinds, "itemKinds")

 public:
  // Where the shipped table lives; the only place this path is spelled.
  static constexpr const char* kShippedPath = "Items/ItemKinds";
  // The largest kind number accepted (numbers index the level builder's template list).
  static constexpr int32_t kMaxNumber = 999;

  // The table under the current content root, loaded on first use and kept; empty (no rows) when the
  // content has none, in which case kind names fall back to the built-in `PrefabType` names.
  static std::shared_ptr<const ItemKinds> Shipped();
  // Forgets the kept table (tests that switch content roots call it; so does SetRoot through Shipped).
  static void Forget();

  const std::vector<ItemKind>& All() const { return rows; }
  const ItemKind* Find(int32_t number) const;
  const ItemKind* Find(LevelDefiner::PrefabType type) const { return Find(static_cast<int32_t>(type)); }
  const ItemKind* Find(std::string_view name) const;
  // One past the highest number in the table: the size of a template list indexed by kind.
  int32_t NumberEnd() const;

  // The templates indexed by kind number (none where a kind places nothing or has no row).
  std::vector<std::shared_ptr<cw::Template>> Templates() const;

  // What the table file says besides "kind": its rows, each read through ItemKind's declaration.
  struct Source {
    const nlohmann::json* kinds = nullptr;
    static void Reflect(cw::TypeBuilder<Source>& t);
  };
  // The declared fields, then the rules across rows (numbers and names used once).
  static std::shared_ptr<ItemKinds> LoadAsset(const nlohmann::json& j, cw::AssetContext& ctx);
  // The same from JSON given in code (tests); problems are reported against `file`.
  static std::shared_ptr<ItemKinds> FromJson(const nlohmann::json& j, const std::string& file = "<code>");

  // Through the shipped table, falling back to the built-in names: the name of a kind ("?" when it has
  // none), the kind of a name, and whether a kind cuts a gap.
  static std::string NameOf(LevelDefiner::PrefabType type);
  static bool Lookup(std::string_view name, LevelDefiner::PrefabType& out);
  static bool Known(int32_t number);
  static bool IsGap(LevelDefiner::PrefabType type);
  // Every known kind name, for messages.
  static std::string KnownNames();

 private:
  std::vector<ItemKind> rows;  // in file order
};
