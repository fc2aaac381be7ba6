/*
 * Registers a content check that hands templates with a PlayerScript on the root to Check, which
 * reports each fault through cw::ContentErrors and returns the number of errors. Check goes from
 * the runner's own fields down to the hand below him, adding to one error count. Without a hand it
 * stops early, since the remaining checks read the hand's fields.
 */
#include "runner/RunnerContentCheck.h"

#include <cstdio>

#include "engine/core/ContentErrors.h"
#include "engine/scene/Assets.h"
#include "engine/scene/RequiredFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "hand/InputController.h"
#include "runner/PlayerScript.h"

CW_CONTENT_CHECK(RunnerHasWhatHePlaysWith, [] {
  cw::ForEachTemplateWithRoot<PlayerScript>([](const cw::Template& t, const PlayerScript&) { RunnerContentCheck::Check(t); });
});

namespace {
std::string Pair(cw::Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%g, %g]", static_cast<double>(v.x), static_cast<double>(v.y));
  return buf;
}
}  // namespace

int RunnerContentCheck::Check(const cw::Template& runner) {
  const cw::SceneObject* root = runner.Root();
  // A template without a root, or without a PlayerScript on it, is no runner: it counts 0 errors
  // and nothing is reported.
  const PlayerScript* player = root ? root->GetComponent<PlayerScript>() : nullptr;
  if (!player) return 0;
  const std::string file = cw::Assets::Root() + "/" + runner.assetPath + ".json";
  const std::string where = root->name + ": PlayerScript";
  int errors = cw::RequireFields(*player, {"skeletonRoot", "skeletonPelvis", "characterAnim"}, file, where,
                                 "the runner walks and falls with it");
  // The result is dropped on purpose: a missing effect is a warning and must not make the runner
  // count as faulty.
  cw::RequireFields(*player, {"speedStreaks", "confetti1", "confetti2", "fireTrail"}, file, where,
                    "that effect is never shown", true);
  if (player->groundMask.value == 0) {
    cw::ContentErrors::Report(file, where + ".groundMask", "names no layer: the runner would find no ground and fall at once");
    ++errors;
  }

  const InputController* hand = root->GetComponentInChildren<InputController>(true);
  if (!hand) {
    cw::ContentErrors::Report(file, root->name, "has no InputController below it: there is no hand to steer");
    return errors + 1;
  }
  std::string handPath = hand->Owner()->name;
  // Walks up from the hand and stops short of the root, so a hand under root/Arm/Hand is reported
  // as "Arm/Hand".
  for (const cw::SceneObject* o = hand->Owner()->Parent(); o && o != root; o = o->Parent()) handPath = o->name + "/" + handPath;
  const std::string at = handPath + ": InputController";
  errors += cw::RequireFields(*hand, {"rotateObject", "anim", "limitForceField"}, file, at,
                              "the hand turns, animates and warns at its limits with it");
  const std::pair<const char*, cw::Vec2> ranges[] = {{"zLimits", hand->zLimits}, {"xLimits", hand->xLimits}};
  for (const auto& [name, range] : ranges) {
    // Written as a negated "less than" so that equal limits such as [2, 2] and limits that are not
    // numbers are reported too.
    if (!(range.x < range.y)) {
      cw::ContentErrors::Report(file, at + "." + name,
                                "is " + Pair(range) + ": (min, max) with min below max; the hand would be pinned");
      ++errors;
    }
  }
  return errors;
}
