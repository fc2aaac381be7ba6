// The rules a level definition must keep to be played as written, each fault reported with its file
// and field. An error is a fault the game cannot live with (items stacked in one place, a road the
// runner falls through, two gaps one cut would mix up): the definition counts as missing. A warning is
// one it can (a field left out and taken at its default, an item the runner never meets): the level is
// built as stated in the message.
//
// CheckFields and CheckTrack run where the definition is loaded; CheckBuild needs the builder's
// templates (the runner, one per item kind) and runs when a level is built and in --check-content.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "level/LevelDefiner.h"

namespace cw {
class Template;
}  // namespace cw

class LevelContentCheck {
 public:
  // How far a gap item's cut looks for track along the path on either side of the item (the half-depth
  // of PathCutter's search box): another gap or item within it is cut or dropped with it.
  static float CutReach();
  // Items at or past this distance before the path's end stand on the end platform.
  static constexpr float kEndClearance = 15.0f;

  // Rules on the definition's own numbers and fields; `j` is the JSON it was read from. Returns the
  // number of errors (warnings are reported but not counted).
  static int CheckFields(const nlohmann::json& j, const LevelDefiner& level, const std::string& file);
  // Rules against the track template: the road inside the runner's ground band, xLimit within the
  // road, every item on the track between the runner's start and the end platform.
  static int CheckTrack(const LevelDefiner& level, const std::string& file);

  // The builder's templates: the runner and the template of each item kind (none when it has none).
  struct Builder {
    const cw::Template* runner = nullptr;
    std::function<const cw::Template*(LevelDefiner::PrefabType)> kind;
    std::string where;  // names the builder in messages
  };
  // Rules against the builder's templates: the runner stands on the track's layer, and each gap item
  // cuts that layer. Returns the number of errors.
  static int CheckBuild(const LevelDefiner& level, const Builder& builder, const std::string& file);

  // Rules on a gap item's template on its own: a PathCutter with all four cut markers and the cross
  // section, reported against the template's file. Returns the number of errors (then the kind is
  // not built).
  static int CheckGapTemplate(const cw::Template& item);
};
