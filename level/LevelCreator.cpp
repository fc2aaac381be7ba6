#include "level/LevelCreator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentJson.h"
#include "engine/core/Random.h"
#include "engine/path/PathHolder.h"
#include "engine/physics/colliders/BoxCollider.h"
#include "engine/platform/Memory.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "events/GameEvents.h"
#include "events/GameState.h"
#include "hand/InputController.h"
#include "end/EndPlatform.h"
#include "level/LevelContentCheck.h"
#include "level/PlankReach.h"
#include "track/RoadMeshCreator.h"
#include "obstacles/PathCutter.h"
#include "obstacles/PlankObstacle.h"
#include "runner/PlayerScript.h"
#include "runner/RunnerContentCheck.h"
#include "ui/UIMainMenuCanvas.h"
#include "ui/UIManager.h"

CW_REGISTER_COMPONENT(LevelCreator)
CW_CONTENT_CHECK(LevelsNameTheirItems, [] { LevelCreator::CheckContent(); });

using PrefabType = LevelDefiner::PrefabType;
using PositionType = LevelDefiner::PositionType;

void LevelCreator::Reflect(cw::TypeBuilder<LevelCreator>& t) {
  t.Field("itemKinds", &LevelCreator::itemKinds)
      .Field("playerPrefab", &LevelCreator::playerPrefab)
      .Field("coinBufferRadius", &LevelCreator::coinBufferRadius)
      .Field("collisionMask", &LevelCreator::collisionMask)
      .Field("cloudRenderer", &LevelCreator::cloudRenderer)
      .Field("levelColors", &LevelCreator::levelColors);
}

void LevelCreator::OnCreate() {
  if (itemKinds) trackItemPrefabs = itemKinds->Templates();
}

void LevelCreator::OnStart() { CheckDefinition(nullptr); }

std::string LevelCreator::Where() const {
  return "LevelCreator on \"" + (Owner() ? Owner()->name : std::string("?")) + "\"";
}

bool LevelCreator::IsGap(PrefabType type) const {
  if (const ItemKind* kind = itemKinds ? itemKinds->Find(type) : nullptr) return kind->gap;
  return ItemKinds::IsGap(type);
}

cw::SceneObject* LevelCreator::LevelRoot() const {
  if (GameState::instance && GameState::instance->Owner()) return GameState::instance->Owner();
  return Owner();
}

namespace {
int32_t CurrentLevel() { return GameState::instance ? GameState::instance->currentLevel : 0; }

bool HasEntry(const std::vector<std::shared_ptr<cw::Template>>& prefabs, PrefabType type) {
  const auto i = static_cast<size_t>(type);
  return i < prefabs.size() && prefabs[i] != nullptr;
}

// Empty and any other kind whose row says it places nothing need no template.
bool PlacesNothing(PrefabType type) {
  const ItemKind* kind = ItemKinds::Shipped()->Find(type);
  return kind ? kind->role == ItemKind::Role::None : type == PrefabType::Empty;
}

// A kind's template is usable when it has what the builder relies on: a gap item its cut markers.
bool TemplateUsable(bool gap, const cw::Template& item) {
  return !gap || LevelContentCheck::CheckGapTemplate(item) == 0;
}

// The file a definition was loaded from, for messages.
std::string FileOfLevel(const LevelDefiner& level) {
  if (level.assetPath.empty() || level.assetPath[0] == '<') return level.assetPath;
  return cw::Assets::Root() + "/" + level.assetPath + ".json";
}

// Reports each kind the definition uses that `hasEntry` says has no template; returns the count.
int CheckKinds(const LevelDefiner& level, const std::function<bool(PrefabType)>& hasEntry,
               const std::string& builder) {
  int problems = 0;
  std::set<PrefabType> seen;
  for (size_t i = 0; i < level.trackItems.size(); ++i) {
    const PrefabType type = level.trackItems[i].prefabType;
    if (PlacesNothing(type) || hasEntry(type) || !seen.insert(type).second) continue;
    cw::ContentErrors::Report(FileOfLevel(level), "trackItems[" + std::to_string(i) + "].prefabType",
                              "the kind " + LevelDefiner::PrefabTypeName(type) + " has no template in " + builder +
                                  "; such items are skipped");
    ++problems;
  }
  return problems;
}
}  // namespace

bool LevelCreator::CanPlace(PrefabType type) {
  const auto i = static_cast<size_t>(type);
  // A kind that places nothing (Empty) has no template.
  if (!HasEntry(trackItemPrefabs, type)) return false;
  if (kindUsable.size() != trackItemPrefabs.size()) kindUsable.assign(trackItemPrefabs.size(), -1);
  if (kindUsable[i] < 0) kindUsable[i] = TemplateUsable(IsGap(type), *trackItemPrefabs[i]) ? 1 : 0;
  return kindUsable[i] == 1;
}

bool LevelCreator::CanBuild(const LevelDefiner& level) {
  LevelContentCheck::Builder builder;
  builder.runner = playerPrefab.get();
  builder.kind = [this](PrefabType t) { return HasEntry(trackItemPrefabs, t) ? trackItemPrefabs[static_cast<size_t>(t)].get() : nullptr; };
  builder.where = Where();
  // A runner who cannot play (a hand pinned by reversed limits) makes every level unbuildable.
  if (playerPrefab && RunnerContentCheck::Check(*playerPrefab) > 0) return false;
  return LevelContentCheck::CheckBuild(level, builder, FileOfLevel(level)) == 0;
}

int LevelCreator::CheckDefinition(const LevelDefiner* level) const {
  int problems = 0;
  if (levelColors.empty()) {
    cw::ContentErrors::Report(Where(), "levelColors", "is empty: the sky needs at least one colour");
    ++problems;
  }
  if (level) {
    problems += CheckKinds(*level, [this](PrefabType t) { return HasEntry(trackItemPrefabs, t); },
                           Where() + (itemKinds ? " (item kinds " + itemKinds->assetPath + ")" : std::string()));
  }
  return problems;
}

namespace {
struct FoundCreator {
  nlohmann::json fields;
  std::string where;  // "<object name>: LevelCreator"
};

// Finds the LevelCreator's stored fields in a scene or template node, following nested templates.
bool FindCreator(const nlohmann::json& node, FoundCreator& out, int depth) {
  if (!node.is_object() || depth > 8) return false;
  if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
    for (const auto& c : *comps) {
      if (cw::ContentJson::String(c, "type") == "LevelCreator") {
        const auto* fields = cw::ContentJson::Find(c, "fields");
        out.fields = fields && fields->is_object() ? *fields : nlohmann::json::object();
        out.where = std::string(cw::ContentJson::String(node, "name", "?")) + ": LevelCreator";
        return true;
      }
    }
  }
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (const auto& child : *children) {
      if (FindCreator(child, out, depth + 1)) return true;
    }
  }
  if (auto t = node.find("template"); t != node.end() && t->is_string()) {
    nlohmann::json stored;
    if (cw::Assets::ReadJson(cw::Assets::Root() + "/" + t->get<std::string>() + ".json", stored, false) &&
        stored.is_object() && stored.contains("root")) {
      return FindCreator(stored["root"], out, depth + 1);
    }
  }
  return false;
}
}  // namespace

int LevelCreator::CheckContent(const std::string& scenePath) {
  const std::string sceneFile = cw::Assets::Root() + "/" + scenePath + ".json";
  nlohmann::json scene;
  if (!cw::Assets::ReadJson(sceneFile, scene, false) || !scene.is_object()) return 0;
  FoundCreator found;
  bool any = false;
  if (auto objects = scene.find("objects"); objects != scene.end() && objects->is_array()) {
    for (const auto& node : *objects) {
      if ((any = FindCreator(node, found, 0))) break;
    }
  }
  if (!any) return 0;

  int problems = 0;
  const auto* colors = cw::ContentJson::Find(found.fields, "levelColors");
  if (!colors || !colors->is_array() || colors->empty()) {
    cw::ContentErrors::Report(sceneFile, found.where + ".levelColors", "is empty: the sky needs at least one colour");
    ++problems;
  }
  std::shared_ptr<ItemKinds> kinds;
  if (auto named = found.fields.find("itemKinds"); named != found.fields.end() && named->is_string() &&
                                                   !named->get<std::string>().empty()) {
    kinds = cw::Assets::Load<ItemKinds>(named->get<std::string>());
    if (!kinds) {
      cw::ContentErrors::Report(sceneFile, found.where + ".itemKinds",
                                cw::Assets::WhyNotLoaded(named->get<std::string>(), ItemKinds::kAssetKind));
      ++problems;
    }
  } else {
    cw::ContentErrors::Report(sceneFile, found.where + ".itemKinds",
                              "missing: the level builder names the item kinds table it places items from");
    ++problems;
  }
  const std::vector<std::shared_ptr<cw::Template>> templates =
      kinds ? kinds->Templates() : std::vector<std::shared_ptr<cw::Template>>();
  std::vector<bool> present;
  for (size_t i = 0; i < templates.size(); ++i) {
    const ItemKind* kind = kinds->Find(static_cast<int32_t>(i));
    present.push_back(templates[i] && TemplateUsable(kind && kind->gap, *templates[i]));
  }
  auto hasEntry = [&present](PrefabType t) {
    const auto i = static_cast<size_t>(t);
    return i < present.size() && present[i];
  };
  LevelContentCheck::Builder builder;
  std::shared_ptr<cw::Template> runner;
  if (const auto p = found.fields.find("playerPrefab"); p != found.fields.end() && p->is_string()) {
    runner = cw::Assets::Load<cw::Template>(p->get<std::string>());
  }
  builder.runner = runner.get();
  builder.kind = [&templates](PrefabType t) {
    const auto i = static_cast<size_t>(t);
    return i < templates.size() ? templates[i].get() : nullptr;
  };
  builder.where = scenePath + " " + found.where;
  static const std::string prefix = LevelDefiner::kFolder;
  for (const std::string& path : cw::Assets::ListAll()) {
    if (path.compare(0, prefix.size(), prefix) != 0 || cw::Assets::KindOf(path) != LevelDefiner::kAssetKind) continue;
    if (auto level = cw::Assets::Load<LevelDefiner>(path)) {
      problems += CheckKinds(*level, hasEntry, scenePath + " " + found.where);
      problems += LevelContentCheck::CheckBuild(*level, builder, FileOfLevel(*level));
    }
  }
  return problems;
}

void LevelCreator::CreateLevel(std::shared_ptr<const LevelDefiner> level) {
  const GameState* gm = GameState::instance;
  // The old level leaves the scene at the end of this frame and its memory is given back a slice a
  // frame behind the loading screen: freeing a played level at once cost the frame up to 12 ms.
  // The runner is a root object: destroying the level's children alone would leave him behind.
  if (gm && gm->playerScript) cw::SceneObject::DestroyOverFrames(gm->playerScript->Owner());
  cw::SceneObject* root = LevelRoot();
  for (cw::SceneObject* child : root->Children()) {
    if (child != Owner()) cw::SceneObject::DestroyOverFrames(child);
  }
  // Callers wait for a build to end before they start another; should one not, the old build stops
  // here rather than interleave with the new one (two tracks, two runners).
  if (building) StopAllSequences();
  building = true;
  itemsPlaced = 0;
  placedKinds.clear();
  built = BuiltLevel{};
  LevelBuildStarted started;
  if (level) started.name = level->LevelName();
  started.level = CurrentLevel();
  cw::EventChannel<LevelBuildStarted>::Publish(started);  // the game controller stops the game and resets the camera
  if (level) CheckDefinition(level.get());
  StartSequence(CreateLevelRoutine(std::move(level)));
}

const ItemKind* LevelCreator::KindOf(const cw::SceneObject& item) const {
  const auto it = placedKinds.find(item.InstanceId());
  if (it == placedKinds.end()) return nullptr;
  if (itemKinds) return itemKinds->Find(it->second);
  return ItemKinds::Shipped()->Find(it->second);
}

int LevelCreator::SkyColorIndex(int32_t level, int32_t colorCount, bool overrideLevelColor) {
  if (colorCount <= 0) return -1;
  if (level < 1 || overrideLevelColor) return 0;
  // The same wrap as the level names: positions 1..M, then again from 1.
  int32_t q = level <= colorCount ? level : level % colorCount;
  if (q == 0) q = colorCount;
  return q - 1;
}

void LevelCreator::ColorSky() const {
  const GameState* gm = GameState::instance;
  const int index = SkyColorIndex(CurrentLevel(), static_cast<int32_t>(levelColors.size()),
                                  gm && gm->overrideLevelColor);
  const auto& sky = cw::RenderSettings::SkyMaterial();
  if (index < 0 || !sky) return;
  sky->SetColor("_Color2", cw::ToColor(levelColors[static_cast<size_t>(index)]));
}

namespace {
// Path pose at `distance` (past the end wraps to the start), then the roll removed.
void PlaceOnPath(cw::SceneObject* object, cw::PathHolder& path, float distance) {
  object->transform.SetRotation(path.RotationAtDistance(distance, cw::EndOfPath::Loop));
  object->transform.SetPosition(path.PointAtDistance(distance, cw::EndOfPath::Loop));
}

void RemoveRoll(cw::SceneObject* object) {
  const cw::Vec3 e = object->transform.Euler();
  object->transform.SetEuler(cw::Vec3(e.x, e.y, 0.0f));
}
}  // namespace

void LevelCreator::PlaceItem(cw::SceneObject* item, float distance, PositionType posType, float xLimit) {
  PlaceOnPath(item, *pathHolder, distance);
  switch (posType) {
    case PositionType::Left: xPos = -xLimit; break;
    case PositionType::Right: xPos = xLimit; break;
    case PositionType::Center: xPos = 0.0f; break;
    case PositionType::RandomLR: xPos = cw::Random::Range(0, 2) == 0 ? xLimit : -xLimit; break;
    case PositionType::RandomLRC: {
      const int pick = cw::Random::Range(0, 3);
      xPos = pick == 0 ? -xLimit : (pick == 1 ? xLimit : 0.0f);
      break;
    }
    case PositionType::RandomFree: xPos = cw::Random::Range(-xLimit, xLimit); break;
    case PositionType::OppositePrevious: xPos = -xPos; break;
  }
  const cw::Vec3 right = cw::SafeNormalize(item->transform.Right());
  item->transform.SetPosition(item->transform.Position() + right * xPos);
  RemoveRoll(item);
}

void LevelCreator::JudgePlankSides(cw::SceneObject& item, float distance) {
  auto* gap = item.GetComponent<PlankObstacle>();
  cw::SceneObject* plank = gap ? gap->plank.Get() : nullptr;
  const InputController* hand = built.runner ? built.runner->inputController.Get() : nullptr;
  if (!plank || !hand || !pathHolder) return;
  const cw::BoxCollider* box = plank->GetComponent<cw::BoxCollider>();
  const float halfWidth = box ? 0.5f * box->size.x * std::fabs(plank->transform.LocalScale().x) : 0.0f;
  cw::Vec3 local = plank->transform.LocalPosition();
  for (const bool right : {true, false}) {
    local.x = right ? PlankObstacle::kStartOffset : -PlankObstacle::kStartOffset;
    const bool reachable = plank_reach::HandGetsOutside(*pathHolder, distance, item, local, halfWidth, *hand);
    (right ? gap->canStartRight : gap->canStartLeft) = reachable;
  }
}

void LevelCreator::PlaceEndPlatform(const LevelDefiner& level) {
  const float e = pathHolder->Length() - 3.0f;
  cw::SceneObject* platform = level.endPlatform->Instantiate(pathHolder->PointAtDistance(e, cw::EndOfPath::Loop),
                                                            cw::kIdentity, LevelRoot());
  PlaceOnPath(platform, *pathHolder, e);
  RemoveRoll(platform);
  built.endPlatform = platform->GetComponent<EndPlatform>();
  cw::EventChannel<EndPlatformPlaced>::Publish({built.endPlatform});
}

cw::Sequence LevelCreator::CreateLevelRoutine(std::shared_ptr<const LevelDefiner> level) {
  co_await cw::Wait(0.1f);
  if (!level || !level->trackPrefab) {
    // Nothing to build: the old level is gone and the loading screen stays up.
    building = false;
    co_return;
  }

  // Once the old level is freed, what only it used is let go (its assets, and the GPU copies of its
  // meshes, which the driver keeps in our heap), and the heap's pages it held are given
  // back to the system, in a frame of their own behind the loading screen (a few milliseconds once
  // the driver's heap has grown), so a long session holds no more than the level it plays.
  while (Owner()->OwnerScene().RetiredCount() > 0) co_await cw::NextFrame();
  if (cw::World* world = cw::World::Current()) world->ReleaseUnused();
  else cw::Assets::ReleaseUnused();
  cw::Memory::GiveBackFreed();
  co_await cw::NextFrame();

  // Set up the track and the runner.
  cw::SceneObject* track = level->trackPrefab->Instantiate(LevelRoot());
  pathHolder = track->GetComponent<cw::PathHolder>();
  if (!pathHolder) {
    building = false;
    co_return;
  }
  if (playerPrefab) {
    cw::SceneObject* runner = playerPrefab->Instantiate(cw::Vec3(0.0f), cw::kIdentity, nullptr);
    PlayerScript* player = runner->GetComponent<PlayerScript>();
    built.runner = player;
    built.path = pathHolder;
    cw::EventChannel<RunnerPlaced>::Publish({runner, player, pathHolder});
    if (player) player->Setup(pathHolder.Get());
  }
  trackLength = pathHolder->Length();
  if (auto* roads = pathHolder->Owner()->GetComponent<RoadMeshCreator>()) roads->CreateTrack();
  currentIndex = 0;
  currentTrackPos = level->startSpacingBuffer;
  spawnCount = 0;

  co_await cw::Wait(0.1f);

  // Place the items, group by group. Items are visited group by group and, within a group, in list
  // order; a group number no item uses still takes its random step.
  const auto& items = level->trackItems;
  std::vector<size_t> byGroup(items.size());
  for (size_t i = 0; i < byGroup.size(); ++i) byGroup[i] = i;
  std::stable_sort(byGroup.begin(), byGroup.end(),
                   [&items](size_t a, size_t b) { return items[a].order < items[b].order; });
  size_t next = 0;
  while (spawnCount < static_cast<int32_t>(items.size())) {
    currentTrackPos += cw::Random::Range(level->spacingMin, level->spacingMax);
    xPos = 0.0f;
    for (; next < byGroup.size() && items[byGroup[next]].order == currentIndex; ++next) {
      const LevelDefiner::TrackItem& item = items[byGroup[next]];
      const auto kind = static_cast<size_t>(item.prefabType);
      const bool placeable = CanPlace(item.prefabType);
      if (currentTrackPos < trackLength && placeable && pathHolder) {
        const float d = currentTrackPos + item.distanceOffset;
        cw::SceneObject* copy =
            trackItemPrefabs[kind]->Instantiate(pathHolder->PointAtDistance(d, cw::EndOfPath::Loop), cw::kIdentity,
                                                LevelRoot());
        obstacleInstance = copy;
        PlaceItem(copy, d, item.posType, level->xLimit);
        JudgePlankSides(*copy, d);
        placedKinds[copy->InstanceId()] = static_cast<int32_t>(item.prefabType);
        ++itemsPlaced;
        if (IsGap(item.prefabType)) {
          cw::Ref<PathCutter> cutter = copy->GetComponent<PathCutter>();
          if (cutter) {
            const cw::SequenceHandle cut = cutter->StartSequence(cutter->Cut());
            co_await cut;
            // The cut removes the whole item when it found no track under it: nothing to align then.
            if (cutter && !cutter->Owner()->IsDestroying() && cutter->trackCrossSection && pathHolder) {
              cw::SceneObject* section = cutter->trackCrossSection.Get();
              const cw::Vec3 before = section->transform.LocalPosition();
              const float dPrime = before.z + d;
              PlaceOnPath(section, *pathHolder, dPrime);
              const cw::Vec3 after = section->transform.LocalPosition();
              section->transform.SetLocalPosition(cw::Vec3(after.x, before.y, after.z));
            }
          }
        }
        obstacleInstance = nullptr;
      }
      ++spawnCount;
    }
    ++currentIndex;
  }
  // With its gaps cut, a road that asks for it collides as boxes cut the same way: loose pieces, clubs
  // and the hand meet a box or two instead of the triangles under them; the runner's ground is the same.
  if (pathHolder) {
    auto* roads = pathHolder->Owner()->GetComponent<RoadMeshCreator>();
    if (roads && roads->collideAsBoxes) roads->CollideAsBoxes();
  }

  ColorSky();
  if (level->endPlatform && pathHolder) PlaceEndPlatform(*level);
  else cw::EventChannel<EndPlatformPlaced>::Publish({});  // the previous level's platform is gone with its level

  co_await cw::Wait(0.5f);

  if (UIManager::instance && UIManager::instance->uIMainMenuCanvas) {
    UIMainMenuCanvas* menu = UIManager::instance->uIMainMenuCanvas.Get();
    menu->ShowLevelsProgressBar();
    if (menu->loadingScreen) menu->loadingScreen->SetActive(false);
  }
  building = false;
  cw::EventChannel<LevelReady>::Publish({level->LevelName(), CurrentLevel(), itemsPlaced});
}
