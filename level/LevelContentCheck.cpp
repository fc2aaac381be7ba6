/*
 * Checks a level definition against its own JSON, its track template and the builder's templates,
 * and reports each fault to ContentErrors. Errors are counted and returned so the caller can
 * refuse the level, while warnings are only reported. Item positions are worked out as ranges,
 * because the step between groups lies anywhere between spacingMin and spacingMax. CheckFields
 * uses those ranges to find gap items whose cuts could meet, and CheckTrack sets them against the
 * path's start and end. CheckBuild and CheckGapTemplate look instead at the components on the
 * templates: layers, masks and cut markers. No state is kept between calls.
 */
#include "level/LevelContentCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/path/PathHolder.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "level/ItemKinds.h"
#include "track/RoadMeshCreator.h"
#include "obstacles/PathCutter.h"
#include "runner/PlayerScript.h"

using PrefabType = LevelDefiner::PrefabType;

namespace {

// The %g format drops trailing zeros and keeps six significant digits, so 20.0f reads as "20" and
// 0.5f as "0.5" in messages.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

std::string ItemField(size_t i, const char* field) { return "trackItems[" + std::to_string(i) + "]." + field; }

// Where along the path an item can be built: each group takes one spacing step before it is placed.
struct Span {
  float lo, hi;
};
// Orders count from 0 and a step is taken before the first group, hence order + 1. With a buffer
// of 10, spacing 20 to 24, order 2 and no offset, three steps give a span of 70 to 82.
Span ItemSpan(const LevelDefiner& level, const LevelDefiner::TrackItem& item) {
  const float steps = static_cast<float>(item.order + 1);
  return {level.startSpacingBuffer + steps * level.spacingMin + item.distanceOffset,
          level.startSpacingBuffer + steps * level.spacingMax + item.distanceOffset};
}

// The smallest distance two items of groups `a` and `b` (a <= b) can end up apart.
float NearestApart(const LevelDefiner& level, const LevelDefiner::TrackItem& a, const LevelDefiner::TrackItem& b) {
  // The start buffer and the steps shared by both groups cancel out, so only the difference in
  // order and in offset is left. The difference must not be negative, which is why callers pass
  // the lower order first.
  const float steps = static_cast<float>(b.order - a.order);
  const float delta = b.distanceOffset - a.distanceOffset;
  const float lo = steps * level.spacingMin + delta, hi = steps * level.spacingMax + delta;
  // A range that includes zero means some step length puts both items at the same point. One step
  // of 20 to 24 with an offset difference of -22 gives -2 to 2, so the answer is 0.
  if (lo <= 0.0f && hi >= 0.0f) return 0.0f;
  // Both ends now lie on the same side of zero, and the end nearer to it is the closest case. One
  // step of 20 to 24 gives 20; with an offset difference of -30 the range is -10 to -6 and the
  // answer is 6.
  return std::min(std::fabs(lo), std::fabs(hi));
}

// Writes the layer numbers held by the mask in rising order, as in "0, 3, 8", for use in messages.
std::string LayerList(cw::LayerMask mask) {
  std::string s;
  for (int l = 0; l < 32; ++l) {
    if (mask.Contains(l)) s += (s.empty() ? "" : ", ") + std::to_string(l);
  }
  return s.empty() ? "none" : s;
}

// Positions along the path mean something only with a forward step between groups.
bool SpacingUsable(const LevelDefiner& level) { return level.spacingMin >= 0.0f && level.spacingMax > 0.0f; }

// Reads the component from the template itself, not from an instance, so the pointer stays valid
// after CheckTrack destroys its copy. Null when the track, its root or the component is missing.
const RoadMeshCreator* RoadOf(const LevelDefiner& level) {
  const cw::SceneObject* root = level.trackPrefab ? level.trackPrefab->Root() : nullptr;
  return root ? root->GetComponent<RoadMeshCreator>() : nullptr;
}

}  // namespace

float LevelContentCheck::CutReach() { return PathCutter::kSearchHalfExtents.z; }

// Needs the JSON beside the parsed level because a field left out and a field written as its
// default look the same in the level; only the JSON tells them apart.
int LevelContentCheck::CheckFields(const nlohmann::json& j, const LevelDefiner& level, const std::string& file) {
  int errors = 0;
  auto error = [&](const std::string& field, const std::string& message) {
    cw::ContentErrors::Report(file, field, message);
    ++errors;
  };
  auto warn = [&](const std::string& field, const std::string& message) { cw::ContentErrors::Warn(file, field, message); };
  const bool hasItems = !level.trackItems.empty();

  // These fields only place items, so a level without items may leave them out.
  if (hasItems) {
    // The chain stops at the first spacing fault, and the value tests run only when both fields
    // were written. If both are missing, the one report names spacingMin.
    if (!j.contains("spacingMin") || !j.contains("spacingMax")) {
      error(j.contains("spacingMin") ? "spacingMax" : "spacingMin",
            "missing: the distance between groups of items is needed (units along the path, e.g. 20 to 24)");
    } else if (level.spacingMin < 0.0f) {
      error("spacingMin", "is " + Num(level.spacingMin) + ": a negative step would build items backwards, "
                          "behind the runner's start");
    } else if (level.spacingMax <= 0.0f) {
      error("spacingMax", "is " + Num(level.spacingMax) + ": every group would be built in one place");
    } else if (level.spacingMin > level.spacingMax) {
      warn("spacingMin", "is greater than spacingMax (" + Num(level.spacingMin) + " > " + Num(level.spacingMax) +
                             "): steps are drawn between the two all the same");
    }
    if (!j.contains("startSpacingBuffer")) {
      warn("startSpacingBuffer", "missing: taken as 0, the first group one step from the path's start");
    } else if (level.startSpacingBuffer < 0.0f) {
      error("startSpacingBuffer", "is " + Num(level.startSpacingBuffer) +
                                      ": the first items would be built behind the runner's start");
    }
    if (!j.contains("xLimit")) warn("xLimit", "missing: taken as 0, every item on the road's centre line");
    else if (level.xLimit < 0.0f) warn("xLimit", "is negative: Left and Right items swap sides");
  }

  const nlohmann::json* items = j.contains("trackItems") && j["trackItems"].is_array() ? &j["trackItems"] : nullptr;
  // A null items pointer ends the loop at once. Both sizes bound the index, since it is used on
  // the JSON list and refers to the level's list as well.
  for (size_t i = 0; items && i < items->size() && i < level.trackItems.size(); ++i) {
    const nlohmann::json& entry = (*items)[i];
    if (!entry.is_object()) continue;
    if (!entry.contains("order")) warn(ItemField(i, "order"), "missing: taken as group 0");
    if (!entry.contains("posType")) warn(ItemField(i, "posType"), "missing: taken as Center");
  }

  // Gap items and what lies within a cut's reach of them.
  const float reach = CutReach();
  const auto& all = level.trackItems;
  // With unusable spacing the loop does not start: distances computed from it would only add
  // misleading messages to the spacing report.
  for (size_t a = 0; a < all.size() && SpacingUsable(level); ++a) {
    if (!ItemKinds::IsGap(all[a].prefabType)) continue;
    // Starts from 0, not from a + 1, because an ordinary item listed before the gap item can stand
    // in its cut just as well.
    for (size_t b = 0; b < all.size(); ++b) {
      if (b == a || all[b].prefabType == PrefabType::Empty) continue;
      const bool otherIsGap = ItemKinds::IsGap(all[b].prefabType);
      if (otherIsGap) {
        // The outer loop reaches a pair of gap items from both sides, so the second meeting is
        // dropped to report it once.
        if (b < a) continue;  // each pair once
        // Sorts the pair by order for NearestApart, as list order need not follow group order.
        // Within one group no steps separate them, so offsets 0 and 6 are simply 6 apart.
        const auto& first = all[a].order <= all[b].order ? all[a] : all[b];
        const auto& second = all[a].order <= all[b].order ? all[b] : all[a];
        const float apart = NearestApart(level, first, second);
        // The test is strict: gaps exactly one reach apart are accepted.
        if (apart < reach) {
          error(ItemField(b, "order"), std::string("this gap item can be built ") + Num(apart) + " units from the " +
                                           LevelDefiner::PrefabTypeName(all[a].prefabType) + " of trackItems[" +
                                           std::to_string(a) + "]: closer than a cut's reach (" + Num(reach) +
                                           "), one cut would take the other's track");
        }
      } else if (all[b].order == all[a].order && std::fabs(all[b].distanceOffset - all[a].distanceOffset) < reach) {
        // Ordinary items are compared only within the gap item's own group. Both take the same
        // steps there, so the spacing cancels and the offsets alone give the distance, whatever
        // steps are drawn.
        error(ItemField(b, "order"), std::string("the ") + LevelDefiner::PrefabTypeName(all[b].prefabType) +
                                         " shares group " + std::to_string(all[b].order) + " with the " +
                                         LevelDefiner::PrefabTypeName(all[a].prefabType) + " of trackItems[" +
                                         std::to_string(a) + "] and stands within its cut (" + Num(reach) +
                                         " units): it would drop into the gap while the level is built");
      }
    }
  }
  return errors;
}

int LevelContentCheck::CheckTrack(const LevelDefiner& level, const std::string& file) {
  if (!level.trackPrefab || !level.trackPrefab->Root()) return 0;  // the loader reports a missing track
  int errors = 0;
  const std::string track = "the track \"" + level.trackPrefab->assetPath + "\"";
  // The path is measured on an instance of the template. This method owns the copy and must
  // destroy it on every way out, including the early return below.
  cw::SceneObject* copy = level.trackPrefab->Instantiate();
  auto* path = copy->GetComponent<cw::PathHolder>();
  const RoadMeshCreator* road = RoadOf(level);
  if (!path || !road) {
    cw::SceneObject::Destroy(copy);
    return 0;  // the loader reports these
  }

  // The runner's ground ray only looks between these heights.
  const float top = PlayerScript::kGroundRayTop, bottom = top - PlayerScript::kGroundRayLength;
  const float length = path->Length();
  // The extremes start inverted so that the first sample replaces both.
  float low = 1e30f, high = -1e30f;
  // About one sample a unit, but a bounded count: on a path of absurd length a float step of 1 would
  // never move past 2^24.
  const int samples = static_cast<int>(std::clamp(std::ceil(length), 1.0f, 100000.0f));
  // Includes both ends of the path, so it takes samples + 1 points. A length of 50.5 gives 51
  // intervals and 52 points, each just under one unit apart; the lower clamp of 1 also keeps a
  // zero length from dividing by zero.
  for (int k = 0; k <= samples; ++k) {
    const float y = path->PointAtDistance(length * static_cast<float>(k) / static_cast<float>(samples), cw::EndOfPath::Stop).y;
    low = std::min(low, y);
    high = std::max(high, y);
  }
  // One sample on or beyond a limit is enough, since the extremes cover the whole path. The limits
  // themselves count as outside.
  if (low <= bottom || high >= top) {
    cw::ContentErrors::Report(file, "trackPrefab",
                              track + " has its road between heights " + Num(low) + " and " + Num(high) +
                                  " (root at y " + Num(copy->transform.Position().y) +
                                  "), outside the runner's ground band " + Num(bottom) + " to " + Num(top) +
                                  ": he would fall at once");
    ++errors;
  }

  // The road's width field is compared as a half-width, and its sign is ignored: a value of -3
  // allows an xLimit up to 3.
  const float halfWidth = std::fabs(road->roadWidth);
  if (level.xLimit > halfWidth) {
    cw::ContentErrors::Warn(file, "xLimit", "is " + Num(level.xLimit) + ", wider than the road of " + track +
                                                " (half-width " + Num(halfWidth) +
                                                "): items placed to the sides stand off the road");
  }

  // The runner's start is taken as the point of the path nearest the world origin, which need not
  // be distance 0.
  const float start = path->ClosestDistance(cw::Vec3(0.0f));
  // For a path of length 300 and a clearance of 15, the end zone begins at 285.
  const float endZone = length - kEndClearance;
  for (size_t i = 0; i < level.trackItems.size() && SpacingUsable(level); ++i) {
    const auto& item = level.trackItems[i];
    // An Empty item places nothing, so its position cannot be wrong. Its order still belongs to
    // the level's numbering and is not closed up here.
    if (item.prefabType == PrefabType::Empty) continue;
    const Span span = ItemSpan(level, item);
    // Tests the earliest possible position, so the warning says what can happen, not what must.
    if (span.lo <= start) {
      cw::ContentErrors::Warn(file, ItemField(i, "order"),
                              "can be built at " + Num(span.lo) + " along the path, at or behind the runner's start (" +
                                  Num(start) + "): he never meets it");
    }
    // The certain case comes first: if even the nearest position is past the end, the item never
    // appears. Otherwise the farthest position decides. On a path of length 300, a span of 310 to
    // 330 gets the first warning and 280 to 290 the second.
    if (span.lo >= length) {
      cw::ContentErrors::Warn(file, ItemField(i, "order"),
                              "is built at " + Num(span.lo) + " or further, past the end of " + track + " (length " +
                                  Num(length) + "): it is never built");
    } else if (span.hi >= endZone) {
      cw::ContentErrors::Warn(file, ItemField(i, "order"),
                              "can be built as far as " + Num(span.hi) + ", on the end platform of " + track +
                                  " (length " + Num(length) + "; keep items before " + Num(endZone) + ")");
    }
  }
  // The copy has to live until here, as the path used by the item checks is a component of it.
  cw::SceneObject::Destroy(copy);
  return errors;
}

int LevelContentCheck::CheckBuild(const LevelDefiner& level, const Builder& builder, const std::string& file) {
  const RoadMeshCreator* road = RoadOf(level);
  if (!road) return 0;
  int errors = 0;
  const std::string track = "the track \"" + level.trackPrefab->assetPath + "\"";
  const cw::SceneObject* runnerRoot = builder.runner ? builder.runner->Root() : nullptr;
  const PlayerScript* runner = runnerRoot ? runnerRoot->GetComponent<PlayerScript>() : nullptr;
  // A missing runner template, root or PlayerScript skips this rule without a report; only a mask
  // that was actually read can fail it.
  if (runner && !runner->groundMask.Contains(road->layer)) {
    cw::ContentErrors::Report(file, "trackPrefab",
                              track + " builds its road on layer " + std::to_string(road->layer) +
                                  " (RoadMeshCreator.layer), which the runner's groundMask in \"" +
                                  builder.runner->assetPath + "\" does not hold (layers " +
                                  LayerList(runner->groundMask) + "): he would fall at once");
    ++errors;
  }
  std::set<PrefabType> seen;
  for (size_t i = 0; i < level.trackItems.size(); ++i) {
    const PrefabType type = level.trackItems[i].prefabType;
    // The set is touched only for gap kinds, and each kind is examined at its first item. If items
    // 2 and 5 share a faulty kind, one error is reported, on trackItems[2].
    if (!ItemKinds::IsGap(type) || !seen.insert(type).second) continue;
    // The callback may be unset or may return null; the chain of null tests then leaves cutter
    // null and the item is passed over.
    const cw::Template* item = builder.kind ? builder.kind(type) : nullptr;
    const cw::SceneObject* root = item ? item->Root() : nullptr;
    const PathCutter* cutter = root ? root->GetComponent<PathCutter>() : nullptr;
    // A non-null cutter implies a non-null item, which the message relies on when it reads the
    // template's path.
    if (cutter && !cutter->groundLayerMask.Contains(road->layer)) {
      cw::ContentErrors::Report(file, ItemField(i, "prefabType"),
                                std::string("the ") + LevelDefiner::PrefabTypeName(type) + " in \"" + item->assetPath +
                                    "\" cuts only layers " + LayerList(cutter->groundLayerMask) +
                                    " (PathCutter.groundLayerMask), not " + track + "'s layer " +
                                    std::to_string(road->layer) + ": it would find no track to cut");
      ++errors;
    }
  }
  return errors;
}

// Builds the file name from the content root and the asset path, since the caller passes only the
// template. Without a cutter there are no markers to look at, so that fault returns at once as a
// single error.
int LevelContentCheck::CheckGapTemplate(const cw::Template& item) {
  const std::string where = cw::Assets::Root() + "/" + item.assetPath + ".json";
  const cw::SceneObject* root = item.Root();
  const PathCutter* cutter = root ? root->GetComponent<PathCutter>() : nullptr;
  if (!cutter) {
    cw::ContentErrors::Report(where, "root: PathCutter", "a gap item needs a PathCutter on its root to cut its gap");
    return 1;
  }
  int errors = 0;
  // Pairs each marker's field name with the address of the reference on the cutter, so one loop
  // can test all five and name the one at fault.
  const std::pair<const char*, const cw::Ref<cw::SceneObject>*> markers[] = {
      {"plane1Start", &cutter->plane1Start}, {"plane1End", &cutter->plane1End},   {"plane2Start", &cutter->plane2Start},
      {"plane2End", &cutter->plane2End},     {"trackCrossSection", &cutter->trackCrossSection}};
  for (const auto& [name, ref] : markers) {
    // An unset marker does not stop the loop, so a template missing several gets them all reported
    // in one run and the count can reach five.
    if (!ref->Get()) {
      cw::ContentErrors::Report(where, std::string("root: PathCutter.") + name,
                                std::string("is not set: ") +
                                    (std::string(name) == "trackCrossSection"
                                         ? "the cross section under the gap is needed to line it up with the path"
                                         : "each cut plane is laid through a pair of markers across the track"));
      ++errors;
    }
  }
  return errors;
}
