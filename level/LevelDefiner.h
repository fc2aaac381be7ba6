// A level definition (asset kind "level", JSON under content/Levels/): the track template, the end
// platform template, the spacing rules and the items to place along the path. Read-only at run time.
//
// Content form:
//   {"kind": "level", "trackPrefab": "Tracks/SCurves", "endPlatform": "End/EndPlatform" | null,
//    "xLimit": 3, "spacingMin": 18, "spacingMax": 24, "startSpacingBuffer": 15, "coinAmount": 0,
//    "trackItems": [{"order": 0, "prefabType": "CubesWall_4x3", "posType": "Center",
//                    "distanceOffset": 0, "initVariable": 0}, ...]}
// Enumeration fields take the value's name or its number; `prefabType` takes any kind of the item kinds
// table (level/ItemKinds.h). A definition with a missing track template
// (or one without a PathHolder and RoadMeshCreator on its root), an enumeration value out of range or a
// negative group number is reported and loads as none: it could not be built. So does one that breaks an
// error rule of LevelContentCheck (spacing, start buffer, gaps within a cut's reach, a road outside the
// runner's ground band); its warnings (fields left out, unknown fields) leave it loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Assets.h"
#include "engine/scene/Reflect.h"

namespace cw {
class Template;
}  // namespace cw

class LevelDefiner : public cw::Asset {
  CW_ASSET(LevelDefiner, "level")

 public:
  // The built-in track item kinds; the value indexes LevelCreator::trackItemPrefabs. The item kinds
  // table (level/ItemKinds.h) names each of them and may add kinds numbered from kPrefabTypeCount on,
  // so a PrefabType may hold a value without a name here.
  enum class PrefabType : int32_t {
    ShieldPickup = 0,
    PlanksVertical1 = 1,
    PlanksHorizontal1 = 2,
    CubesWall_4x3 = 3,
    CubesWall_6x3x3 = 4,
    ColumnsWall_7x2 = 5,
    SpheresWall_3x3x3 = 6,
    GapPlank = 7,
    GapSlideLever = 8,
    CubesPyramid_Base5x5 = 9,
    ColumnsWithBalls_5x3 = 10,
    SpheresWall_6x2x5 = 11,
    CubesWall_5x3 = 12,
    CubesWall_4x3x2 = 13,
    CubesWall_5x3x2 = 14,
    CubesWall_6x3 = 15,
    CubesWall_6x3x2 = 16,
    ColumnsWall_7x2x3 = 17,
    MixedWall1 = 18,
    CapsulesWall = 19,
    Checkpoint = 20,
    GapButtons = 21,
    Empty = 22,
  };
  static constexpr int32_t kPrefabTypeCount = 23;

  // Sideways placement rules.
  enum class PositionType : int32_t {
    Left = 0,
    Right = 1,
    Center = 2,
    RandomLR = 3,
    RandomLRC = 4,
    RandomFree = 5,
    OppositePrevious = 6,
  };

  struct TrackItem {
    int32_t order = 0;  // the item's group, 0 or more
    PrefabType prefabType = PrefabType::Empty;
    PositionType posType = PositionType::Center;
    float distanceOffset = 0.0f;
    float initVariable = 0.0f;  // carried, never read
    static void Reflect(cw::TypeBuilder<TrackItem>& t);
  };

  std::shared_ptr<cw::Template> trackPrefab;
  std::shared_ptr<cw::Template> endPlatform;  // may be none
  float xLimit = 0.0f;
  float spacingMin = 0.0f;
  float spacingMax = 0.0f;
  float startSpacingBuffer = 0.0f;
  int32_t coinAmount = 0;  // carried, never read
  std::vector<TrackItem> trackItems;

  // The largest group number accepted; every number below it costs one random step when built.
  static constexpr int32_t kMaxOrder = 100000;
  // The most track items one level may list (the shipped levels use at most 27).
  static constexpr int32_t kMaxTrackItems = 200;

  // The fields of a level file; any fault but in endPlatform makes the definition unusable.
  static void Reflect(cw::TypeBuilder<LevelDefiner>& t);
  // The track template holds a path and a road; more items than kMaxTrackItems are left out.
  static bool Loaded(LevelDefiner& level, cw::LoadContext& ctx);
  // The declared fields, then the rules of LevelContentCheck.
  static std::shared_ptr<LevelDefiner> LoadAsset(const nlohmann::json& j, cw::AssetContext& ctx);
  // The same from JSON given in code (tests, tools); problems are reported against `file`.
  static std::shared_ptr<LevelDefiner> FromJson(const nlohmann::json& j, const std::string& file = "<code>");
  // Where level definitions live; the one place the folder is spelled.
  static constexpr const char* kFolder = "Levels/";
  // The asset path of a level name ("Level01" gives "Levels/Level01").
  static std::string PathOf(const std::string& levelName) { return kFolder + levelName; }
  // The definition of a level name: the level definition at PathOf(name), or none.
  static std::shared_ptr<LevelDefiner> Find(const std::string& levelName);

  // The level name, taken from the asset path ("Levels/Level01" gives "Level01").
  std::string LevelName() const;
  // The kind's name in the item kinds table ("?" for an unknown number).
  static std::string PrefabTypeName(PrefabType type);
};

CW_ENUM(LevelDefiner::PrefabType, "ShieldPickup", "PlanksVertical1", "PlanksHorizontal1", "CubesWall_4x3",
        "CubesWall_6x3x3", "ColumnsWall_7x2", "SpheresWall_3x3x3", "GapPlank", "GapSlideLever",
        "CubesPyramid_Base5x5", "ColumnsWithBalls_5x3", "SpheresWall_6x2x5", "CubesWall_5x3", "CubesWall_4x3x2",
        "CubesWall_5x3x2", "CubesWall_6x3", "CubesWall_6x3x2", "ColumnsWall_7x2x3", "MixedWall1",
        "CapsulesWall", "Checkpoint", "GapButtons", "Empty")
CW_ENUM(LevelDefiner::PositionType, "Left", "Right", "Center", "RandomLR", "RandomLRC", "RandomFree",
        "OppositePrevious")

// A kind by its name or number, as the item kinds table knows them (the built-in names without one).
template <>
struct cw::FieldTraits<LevelDefiner::PrefabType> {
  static void Load(LevelDefiner::PrefabType& f, const nlohmann::json& j, cw::LoadContext& ctx);
  static void Copy(LevelDefiner::PrefabType& d, const LevelDefiner::PrefabType& s, cw::CopyContext&) { d = s; }
  static nlohmann::json Dump(const LevelDefiner::PrefabType& f) { return LevelDefiner::PrefabTypeName(f); }
};
