/*
 * Turns stored level JSON into a LevelDefiner, or into null when the result cannot be used.
 * LoadAsset reads the fields first and runs the level content checks only on a definition that got
 * through that step; any error they count rejects the level. Loaded holds the rules on item count
 * and track template, and an item's kind may be stored either as a name or as a number. The asset
 * path ties a definition to its name: LevelName derives the name from it, and FromJson sets it by
 * hand.
 */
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

void cw::FieldTraits<LevelDefiner::PrefabType>::Load(LevelDefiner::PrefabType& f, const nlohmann::json& j,
                                                     cw::LoadContext& ctx) {
  if (j.is_string()) {
    // On success Lookup has written the kind into f; the failing branches below report an error
    // and assign nothing to f.
    if (ItemKinds::Lookup(j.get<std::string>(), f)) return;
    // A slip gets the nearest kind's name; anything else the whole list.
    const std::string known = ItemKinds::KnownNames();
    std::vector<std::string> names;
    // Splits the list at each ", ". For "A, B" the first pass takes "A" and moves from to 3; the
    // second finds no separator, so min gives the length 4, "B" is taken and from becomes 6, which
    // ends the loop.
    for (size_t from = 0; from <= known.size();) {
      const size_t comma = std::min(known.find(", ", from), known.size());
      names.push_back(known.substr(from, comma - from));
      from = comma + 2;
    }
    const std::string hint = cw::DidYouMean(j.get<std::string>(), names);
    ctx.Error("unknown value \"" + j.get<std::string>() + "\"" + (hint.empty() ? " (expected one of " + known + ")" : hint));
    return;
  }
  if (j.is_number_integer() || j.is_number_unsigned()) {
    long long v = -1;
    // The range is tested while v is still a long long, so a huge number is refused before the
    // cast to int32_t could change it into another kind's number.
    if (cw::ContentJson::Integer(j, v) && v >= 0 && v <= ItemKinds::kMaxNumber && ItemKinds::Known(static_cast<int32_t>(v))) {
      f = static_cast<LevelDefiner::PrefabType>(v);
      return;
    }
    ctx.Error("value " + cw::ContentJson::Excerpt(j) + " is not the number of a known kind");
    return;
  }
  ctx.Error(std::string("expected a name or a number, got ") + cw::JsonTypeName(j));
}

void LevelDefiner::TrackItem::Reflect(cw::TypeBuilder<TrackItem>& t) {
  // The build places groups 0, 1, 2, ... until every item is handled: a negative one never would be.
  t.Field("order", &TrackItem::order).Range(0, kMaxOrder).Vital();
  t.Field("prefabType", &TrackItem::prefabType).Required("every item names its kind");
  t.Field("posType", &TrackItem::posType).Vital();
  t.Field("distanceOffset", &TrackItem::distanceOffset).Vital();
  t.Field("initVariable", &TrackItem::initVariable).Vital();
}

void LevelDefiner::Reflect(cw::TypeBuilder<LevelDefiner>& t) {
  t.Field("trackPrefab", &LevelDefiner::trackPrefab).Required("a level needs a track template");
  // A missing end platform template is reported; the level is still playable up to the end of its path.
  t.Field("endPlatform", &LevelDefiner::endPlatform);
  t.Field("xLimit", &LevelDefiner::xLimit).Vital();
  t.Field("spacingMin", &LevelDefiner::spacingMin).Vital();
  t.Field("spacingMax", &LevelDefiner::spacingMax).Vital();
  t.Field("startSpacingBuffer", &LevelDefiner::startSpacingBuffer).Vital();
  t.Field("coinAmount", &LevelDefiner::coinAmount).Vital();
  t.Field("trackItems", &LevelDefiner::trackItems).Vital();
}

bool LevelDefiner::Loaded(LevelDefiner& level, cw::LoadContext& ctx) {
  // More items than a track can hold would keep the level building for minutes: the rest are left out.
  if (level.trackItems.size() > static_cast<size_t>(kMaxTrackItems)) {
    ctx.ErrorAt("trackItems", std::to_string(level.trackItems.size()) + " items; a level holds at most " +
                                  std::to_string(kMaxTrackItems) + ", the rest are left out");
    // Keeps the first kMaxTrackItems in list order, not by group, so an item listed late is
    // dropped even if its order is 0. The level itself is not refused for this.
    level.trackItems.resize(kMaxTrackItems);
  }
  if (!level.trackPrefab) {  // given as ""
    ctx.ErrorAt("trackPrefab", "missing: a level needs a track template");
    return false;
  }
  const cw::SceneObject* root = level.trackPrefab->Root();
  const std::string name = level.trackPrefab->assetPath;
  // The level builder looks for the PathHolder on the root of the copied track and ends the build
  // without one, so a PathHolder on a child does not count.
  if (!root || !root->GetComponent<cw::PathHolder>()) {
    ctx.ErrorAt("trackPrefab", "the template \"" + name + "\" has no PathHolder on its root");
    return false;
  }
  if (!root->GetComponent<RoadMeshCreator>()) {
    ctx.ErrorAt("trackPrefab", "the template \"" + name + "\" has no RoadMeshCreator on its root");
    return false;
  }
  return true;
}

std::shared_ptr<LevelDefiner> LevelDefiner::LoadAsset(const nlohmann::json& j, cw::AssetContext& actx) {
  cw::LoadContext ctx;
  ctx.file = actx.file;
  auto level = std::make_shared<LevelDefiner>();
  if (!cw::FieldTraits<LevelDefiner>::LoadUsable(*level, j, ctx, "kind")) return nullptr;
  // The numbers' own rules, then the rules against the track; a level that breaks them counts as missing.
  // Both run, so every fault is listed at once.
  const int errors = LevelContentCheck::CheckFields(j, *level, actx.file) + LevelContentCheck::CheckTrack(*level, actx.file);
  if (errors > 0) return nullptr;
  return level;
}

// The given file serves as both context values and, once loading succeeds, as the asset path. A
// rejected definition comes back as null.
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
  // A path shorter than the prefix compares unequal, so substr is reached only when the whole
  // prefix is there. A path outside the folder is returned whole as the name.
  if (assetPath.compare(0, prefix.size(), prefix) == 0) return assetPath.substr(prefix.size());
  return assetPath;
}

std::string LevelDefiner::PrefabTypeName(PrefabType type) { return ItemKinds::NameOf(type); }
