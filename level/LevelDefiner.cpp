#include "level/LevelDefiner.h"

#include <algorithm>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentJson.h"
#include "engine/core/NearestName.h"
#include "engine/path/PathHolder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "level/ItemKinds.h"
#include "level/LevelContentCheck.h"
#include "track/RoadMeshCreator.h"

CW_REGISTER_ASSET(LevelDefiner)

namespace {
const std::vector<std::string> kLevelKeys = {"kind",       "trackPrefab", "endPlatform",        "xLimit",
                                             "spacingMin", "spacingMax",  "startSpacingBuffer", "coinAmount",
                                             "trackItems"};
const std::vector<std::string> kItemKeys = {"order", "prefabType", "posType", "distanceOffset", "initVariable"};

// Reads one field with the engine's field rules; false when it was present and wrong.
template <class T>
bool ReadField(const nlohmann::json& j, const char* key, T& out, cw::LoadContext& ctx) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  ctx.field = key;
  T value = out;
  cw::FieldTraits<T>::Load(value, *it, ctx);
  const std::string path = ctx.FieldPath();
  ctx.field.clear();
  // Messages are kept once each, so a fault seen in an earlier load of the same file counts as well.
  for (const auto& e : cw::ContentErrors::All()) {
    if (e.file == ctx.file && e.field == path) return false;
  }
  out = value;
  return true;
}

// A kind by its name or number, as the item kinds table knows them (the built-in names without one).
bool ReadPrefabType(const nlohmann::json& entry, LevelDefiner::PrefabType& out, const std::string& file,
                    const std::string& where) {
  auto it = entry.find("prefabType");
  if (it == entry.end()) return true;
  const std::string field = where + ".prefabType";
  if (it->is_string()) {
    if (ItemKinds::Lookup(it->get<std::string>(), out)) return true;
    // A slip gets the nearest kind's name; anything else the whole list.
    const std::string known = ItemKinds::KnownNames();
    std::vector<std::string> names;
    for (size_t from = 0; from <= known.size();) {
      const size_t comma = std::min(known.find(", ", from), known.size());
      names.push_back(known.substr(from, comma - from));
      from = comma + 2;
    }
    const std::string hint = cw::DidYouMean(it->get<std::string>(), names);
    cw::ContentErrors::Report(file, field,
                              "unknown value \"" + it->get<std::string>() + "\"" +
                                  (hint.empty() ? " (expected one of " + known + ")" : hint));
    return false;
  }
  if (it->is_number_integer() || it->is_number_unsigned()) {
    const long long v = it->get<long long>();
    if (v >= 0 && v <= ItemKinds::kMaxNumber && ItemKinds::Known(static_cast<int32_t>(v))) {
      out = static_cast<LevelDefiner::PrefabType>(v);
      return true;
    }
    cw::ContentErrors::Report(file, field, "value " + std::to_string(v) + " is not the number of a known kind");
    return false;
  }
  cw::ContentErrors::Report(file, field, std::string("expected a name or a number, got ") + cw::JsonTypeName(*it));
  return false;
}

}  // namespace

std::shared_ptr<LevelDefiner> LevelDefiner::LoadAsset(const nlohmann::json& j, cw::AssetContext& actx) {
  cw::LoadContext ctx;
  ctx.file = actx.file;
  const std::string& file = actx.file;
  if (!j.is_object()) {
    cw::ContentErrors::Report(file, "", "a level definition is an object");
    return nullptr;
  }
  auto level = std::make_shared<LevelDefiner>();
  bool ok = true;
  // Unknown fields are warned of (most likely a misspelt name, with the nearest known one) but do not
  // stop the level.
  cw::ContentJson::WarnUnknownFields(j, kLevelKeys, file);

  if (!j.contains("trackPrefab") || j["trackPrefab"].is_null()) {
    cw::ContentErrors::Report(file, "trackPrefab", "missing: a level needs a track template");
    ok = false;
  } else if (ReadField(j, "trackPrefab", level->trackPrefab, ctx) && level->trackPrefab) {
    const cw::SceneObject* root = level->trackPrefab->Root();
    const std::string name = level->trackPrefab->assetPath;
    if (!root || !root->GetComponent<cw::PathHolder>()) {
      cw::ContentErrors::Report(file, "trackPrefab", "the template \"" + name + "\" has no PathHolder on its root");
      ok = false;
    } else if (!root->GetComponent<RoadMeshCreator>()) {
      cw::ContentErrors::Report(file, "trackPrefab",
                                "the template \"" + name + "\" has no RoadMeshCreator on its root");
      ok = false;
    }
  } else {
    ok = false;
  }
  // A missing end platform template is reported; the level is still playable up to the end of its path.
  ReadField(j, "endPlatform", level->endPlatform, ctx);
  ok &= ReadField(j, "xLimit", level->xLimit, ctx);
  ok &= ReadField(j, "spacingMin", level->spacingMin, ctx);
  ok &= ReadField(j, "spacingMax", level->spacingMax, ctx);
  ok &= ReadField(j, "startSpacingBuffer", level->startSpacingBuffer, ctx);
  ok &= ReadField(j, "coinAmount", level->coinAmount, ctx);

  if (j.contains("trackItems")) {
    const nlohmann::json& items = j["trackItems"];
    if (!items.is_array()) {
      cw::ContentErrors::Report(file, "trackItems", std::string("expected a list, got ") + cw::JsonTypeName(items));
      ok = false;
    } else {
      // More items than a track can hold would keep the level building for minutes: the rest are left out.
      const size_t count = std::min(items.size(), static_cast<size_t>(kMaxTrackItems));
      if (items.size() > count) {
        cw::ContentErrors::Report(file, "trackItems",
                                  std::to_string(items.size()) + " items; a level holds at most " +
                                      std::to_string(kMaxTrackItems) + ", the rest are left out");
      }
      level->trackItems.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        const std::string where = "trackItems[" + std::to_string(i) + "]";
        const nlohmann::json& entry = items[i];
        if (!entry.is_object()) {
          cw::ContentErrors::Report(file, where, std::string("expected an object, got ") + cw::JsonTypeName(entry));
          ok = false;
          continue;
        }
        cw::ContentJson::WarnUnknownFields(entry, kItemKeys, file, where);
        TrackItem item;
        ctx.where = where;
        ok &= ReadField(entry, "order", item.order, ctx);
        ok &= ReadPrefabType(entry, item.prefabType, file, where);
        ok &= ReadField(entry, "posType", item.posType, ctx);
        ok &= ReadField(entry, "distanceOffset", item.distanceOffset, ctx);
        ok &= ReadField(entry, "initVariable", item.initVariable, ctx);
        ctx.where.clear();
        if (!entry.contains("prefabType")) {
          cw::ContentErrors::Report(file, where + ".prefabType", "missing: every item names its kind");
          ok = false;
        }
        if (item.order < 0) {
          // The build places groups 0, 1, 2, ... until every item is handled: this one never would be.
          cw::ContentErrors::Report(file, where + ".order",
                                    "group number " + std::to_string(item.order) + " is negative");
          ok = false;
        } else if (item.order > kMaxOrder) {
          cw::ContentErrors::Report(file, where + ".order",
                                    "group number " + std::to_string(item.order) + " is above " +
                                        std::to_string(kMaxOrder));
          ok = false;
        }
        level->trackItems.push_back(item);
      }
    }
  }
  if (!ok) return nullptr;
  // The numbers' own rules, then the rules against the track; a level that breaks them counts as missing.
  // Both run, so every fault is listed at once.
  const int errors = LevelContentCheck::CheckFields(j, *level, file) + LevelContentCheck::CheckTrack(*level, file);
  if (errors > 0) return nullptr;
  return level;
}

std::shared_ptr<LevelDefiner> LevelDefiner::FromJson(const nlohmann::json& j, const std::string& file) {
  cw::AssetContext ctx{file, file};
  auto level = LoadAsset(j, ctx);
  if (level) level->assetPath = file;
  return level;
}

std::shared_ptr<LevelDefiner> LevelDefiner::Find(const std::string& levelName) {
  return cw::Assets::Load<LevelDefiner>(PathOf(levelName));
}

std::string LevelDefiner::LevelName() const {
  static const std::string prefix = kFolder;
  if (assetPath.compare(0, prefix.size(), prefix) == 0) return assetPath.substr(prefix.size());
  return assetPath;
}

std::string LevelDefiner::PrefabTypeName(PrefabType type) { return ItemKinds::NameOf(type); }
