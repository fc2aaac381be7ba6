/*
 * Looks for faults in the game controller's and camera rig's content and reports them to
 * ContentErrors. CheckScene reads a scene file and passes its JSON to CheckSceneJson, which finds
 * the component entries with ForEachComponent and resolves level names through LevelDefiner,
 * building no scene objects. CheckFloatingScore is separate: it works on a GameManager that is
 * already loaded, and may change it. The macros hook both into content checking and scene loading.
 */
#include "game/GameContentCheck.h"
#include "engine/core/ContentJson.h"

#include <functional>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/GameManager.h"
#include "level/LevelDefiner.h"
#include "ui/PlusOneScript.h"

namespace {

// Calls `visit` for every component entry of the given type in a list of scene nodes and their children.
void ForEachComponent(const nlohmann::json& nodes, const std::string& type,
                      const std::function<void(const nlohmann::json& fields, const std::string& where)>& visit,
                      const std::string& parentPath = "") {
  // A missing or malformed list ends the walk quietly, which also stops the recursion at a bad
  // "children" value.
  if (!nodes.is_array()) return;
  for (const auto& node : nodes) {
    if (!node.is_object()) continue;
    // A node without a name goes by its template's name, so the reported path still points to
    // something. A rig under "World" is reported as "World/Rig: CameraManager".
    const std::string name(cw::ContentJson::String(node, "name", cw::ContentJson::String(node, "template")));
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
      for (const auto& c : *comps) {
        if (cw::ContentJson::String(c, "type") == type) {
          // An entry without usable fields is still visited, with an empty object, so a
          // GameManager that stores nothing is reported for its missing levelNames. The object is
          // static because visitors receive it by reference.
          static const nlohmann::json kNoFields = nlohmann::json::object();
          const auto f = c.find("fields");
          visit(f != c.end() && f->is_object() ? *f : kNoFields, path + ": " + type);
        }
      }
    }
    if (auto kids = node.find("children"); kids != node.end()) ForEachComponent(*kids, type, visit, path);
  }
}

bool HasDefinition(const std::string& name) {
  return !name.empty() && LevelDefiner::Find(name) != nullptr;
}

}  // namespace

int GameContentCheck::CheckSceneJson(const nlohmann::json& scene, const std::string& file) {
  int problems = 0;
  // Reporting and counting go together here, so the returned number covers these checks alone and
  // not what the field loader reports.
  auto report = [&](const std::string& where, const std::string& field, const std::string& message) {
    cw::ContentErrors::Report(file, where + "." + field, message);
    ++problems;
  };
  static const nlohmann::json kNoObjects = nlohmann::json::array();
  const auto* found = cw::ContentJson::Find(scene, "objects");
  const nlohmann::json& objects = found ? *found : kNoObjects;

  ForEachComponent(objects, "GameManager", [&](const nlohmann::json& f, const std::string& where) {
    const auto names = f.find("levelNames");
    // An absent list, a value that is not an array and an empty array all get the same message,
    // and no names are then looked up.
    if (names == f.end() || !names->is_array() || names->empty()) {
      report(where, "levelNames", "is empty: at least one level name is needed");
    } else {
      for (size_t i = 0; i < names->size(); ++i) {
        const auto& n = (*names)[i];
        if (!n.is_string()) continue;  // the field loader reports the wrong type
        if (!HasDefinition(n.get<std::string>())) {
          // The index in the message counts from 0, while level positions count from 1:
          // levelNames[0] is the level at position 1.
          report(where, "levelNames[" + std::to_string(i) + "]",
                 "no usable level definition at \"" + LevelDefiner::PathOf(n.get<std::string>()) + "\"");
        }
      }
    }
    const std::string tutorial(cw::ContentJson::String(f, "tutorialLevelName"));
    // An empty tutorial name is accepted at this point; it becomes a problem only when the
    // override below starts level 0.
    if (!tutorial.empty() && !HasDefinition(tutorial)) {
      report(where, "tutorialLevelName", "no usable level definition at \"" + LevelDefiner::PathOf(tutorial) + "\"");
    }
    const bool overrides = cw::ContentJson::Bool(f, "overrideLevel", false);
    const auto level = f.find("gameLevel");
    // gameLevel matters only with overrideLevel on, so a negative one is otherwise left alone.
    // GameManager::OnStart raises it to 0, so -3 would start the tutorial rather than the level
    // meant.
    if (overrides && level != f.end() && level->is_number_integer() && level->get<long long>() < 0) {
      report(where, "gameLevel", "is negative; level numbers count from 0 (the tutorial)");
    }
    if (overrides && level != f.end() && level->is_number_integer() && level->get<long long>() == 0 && tutorial.empty()) {
      report(where, "tutorialLevelName", "is empty, but overrideLevel starts the tutorial (gameLevel 0)");
    }
  });

  ForEachComponent(objects, "CameraManager", [&](const nlohmann::json& f, const std::string& where) {
    const auto layers = f.find("customCullLayers");
    if (layers == f.end() || !layers->is_array()) return;
    for (size_t i = 0; i < layers->size(); ++i) {
      const auto& l = (*layers)[i];
      // Entries that are not integers are passed over. CameraManager::OnCreate applies the same
      // 0..31 range when the rig is made, ignoring layers outside it.
      if (l.is_number_integer() && (l.get<long long>() < 0 || l.get<long long>() > 31)) {
        report(where, "customCullLayers[" + std::to_string(i) + "]", "layer " + cw::ContentJson::Excerpt(l) + " is outside 0..31");
      }
    }
  });
  return problems;
}

int GameContentCheck::CheckScene(const std::string& scenePath) {
  const std::string file = cw::Assets::Root() + "/" + scenePath + ".json";
  nlohmann::json scene;
  // A missing or unreadable scene is the loader's to report; there is nothing to check here.
  if (!cw::Assets::ReadJson(file, scene, false)) return 0;
  return CheckSceneJson(scene, file);
}

// The count is dropped here, since each problem has already gone to ContentErrors.
CW_CONTENT_CHECK(GameControllerLevels, [] { GameContentCheck::CheckScene(); });

bool GameContentCheck::CheckFloatingScore(GameManager& game, const std::string& file) {
  const cw::Template* text = game.plusOnePrefab.get();
  // A controller without a floating-score template, or whose template has no root, has nothing to
  // check and passes unchanged.
  if (!text || !text->Root() || text->Root()->GetComponentInChildren<PlusOneScript>(true)) return true;
  std::string path;
  // Walks from the controller up to the root, putting each parent in front: "Game" under "World"
  // becomes "World/Game".
  for (const cw::SceneObject* o = game.Owner(); o; o = o->Parent()) path = o->name + (path.empty() ? "" : "/" + path);
  cw::ContentErrors::Report(file, path + ": GameManager.plusOnePrefab",
                            "the template \"" + text->assetPath +
                                "\" has no PlusOneScript: floating scores would never go away, so none are shown");
  // Emptied only after the message is built, because `text` points to what plusOnePrefab holds.
  // From then on SpawnPlusOne returns null, so GameManager::Pay still adds the points but shows no
  // text.
  game.plusOnePrefab.reset();
  return true;
}

// Where the start-up scene is loaded, in play and by --check-content.
CW_LOAD_CHECK(FloatingScoreGoesAway, GameManager, [](cw::SceneObject& object, const std::string& file) {
  // The dereference relies on the object having a GameManager, the type this check is registered
  // for.
  return GameContentCheck::CheckFloatingScore(*object.GetComponent<GameManager>(), file);
})
