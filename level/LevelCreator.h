// The level builder: clears the previous level and, over the next frames, copies the track and the
// runner into the scene, has the track meshes built, places the items group by group along the path
// (each gap item cutting its gap while the build waits), colours the sky, places the end platform and
// hands the main menu back to the player. It lives on the game controller's scene object, which becomes
// the parent of everything it copies except the runner.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflect.h"
#include "level/ItemKinds.h"
#include "level/LevelDefiner.h"

namespace cw {
class MeshRenderer;
class PathHolder;
class Template;
}  // namespace cw

class PlayerScript;
class EndPlatform;

class LevelCreator : public cw::Component {
  CW_COMPONENT(LevelCreator)

 public:
  // The item kinds table the scene names; trackItemPrefabs is filled from it when the component is
  // created (code that builds a LevelCreator by hand may fill trackItemPrefabs itself instead).
  std::shared_ptr<ItemKinds> itemKinds;
  std::vector<std::shared_ptr<cw::Template>> trackItemPrefabs;  // indexed by LevelDefiner::PrefabType
  std::shared_ptr<cw::Template> playerPrefab;
  float coinBufferRadius = 0.0f;  // carried, never read
  cw::LayerMask collisionMask;    // carried, never read
  cw::Ref<cw::MeshRenderer> cloudRenderer;  // carried, never read
  std::vector<cw::Color32> levelColors;

  void OnCreate() override;
  void OnStart() override;

  // Clears the previous level at once and starts building `level` (none: the old level is cleared and
  // nothing is built; the loading screen stays). Start a new build only when IsBuilding() is false.
  void CreateLevel(std::shared_ptr<const LevelDefiner> level);
  bool IsBuilding() const { return building; }
  // What the last build made: the runner, his path and the end platform (each none until made).
  struct BuiltLevel {
    cw::Ref<PlayerScript> runner;
    cw::Ref<cw::PathHolder> path;
    cw::Ref<EndPlatform> endPlatform;
  };
  const BuiltLevel& Built() const { return built; }
  // Items of the definition placed by the last build (not counting skipped ones).
  int ItemsPlaced() const { return itemsPlaced; }
  // The kind row an item of the last build was placed from; none for anything else.
  const ItemKind* KindOf(const cw::SceneObject& item) const;

  // False when the definition breaks a rule against this builder's templates (reported with the
  // definition's file and field): the road is not on the runner's ground, a gap item cannot cut it.
  bool CanBuild(const LevelDefiner& level);
  // False for a kind without a template, or whose template is unusable (a gap item without its cut
  // markers); such items are skipped.
  bool CanPlace(LevelDefiner::PrefabType type);

  // Index into levelColors of the sky colour for a level number; -1 when there are no colours.
  static int SkyColorIndex(int32_t level, int32_t colorCount, bool overrideLevelColor);

  // Content check for --check-content: reports an empty levelColors, a missing item kinds table, every
  // item kind used by a level definition without a template in that table or with an unusable one, and
  // each definition's rules against the builder's templates (LevelContentCheck::CheckBuild), for the
  // LevelCreator found in the scene asset `scenePath`. Returns the number of problems found.
  static int CheckContent(const std::string& scenePath = "Scenes/Main");
  // The same checks against this component's own values, for one definition (or only the colours when
  // none); reported once per definition and kind.
  int CheckDefinition(const LevelDefiner* level) const;

  static void Reflect(cw::TypeBuilder<LevelCreator>& t);

 private:
  cw::Sequence CreateLevelRoutine(std::shared_ptr<const LevelDefiner> level);
  cw::SceneObject* LevelRoot() const;
  void PlaceItem(cw::SceneObject* item, float distance, LevelDefiner::PositionType posType, float xLimit);
  // A plank gap: tells its plank which start sides the hand can get round on this stretch of track.
  void JudgePlankSides(cw::SceneObject& item, float distance);
  void ColorSky() const;
  void PlaceEndPlatform(const LevelDefiner& level);
  std::string Where() const;
  bool IsGap(LevelDefiner::PrefabType type) const;

  float currentTrackPos = 0.0f;
  float trackLength = 0.0f;
  int32_t currentIndex = 0;
  cw::Ref<cw::PathHolder> pathHolder;
  int32_t spawnCount = 0;

  // Kept while the build sequence runs.
  float xPos = 0.0f;
  cw::Ref<cw::SceneObject> obstacleInstance;
  bool building = false;
  BuiltLevel built;
  int itemsPlaced = 0;
  std::vector<int8_t> kindUsable;  // by kind: -1 not yet checked, 0 no, 1 yes
  std::unordered_map<int32_t, int32_t> placedKinds;  // instance identity of each placed item -> kind number
};
