// The autoplay's steering: from what it sees, where the hand should go next in the runner's frame and
// how fast. It knows the game's mechanics — sweep loose wall pieces off the lane, push a gap plank in
// from the outside, push the lever along its slot, strike both gap buttons, smash vases after the finish
// line — and reads every position it uses from the scene. It only aims at things that have been in view
// for the reaction time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "autoplay/HumanLimits.h"
#include "autoplay/SceneView.h"
#include "engine/core/Math.h"

class ObstaclePiece;

namespace cw::autoplay {

struct Aim {
  Vec2 target{0.0f, 8.0f};     // hand (x, z) in the runner's frame
  float maxSpeedX = 1e9f;      // scene units per second
  float maxSpeedZ = 1e9f;
  bool letGo = false;          // drop the club: the next task needs the bare hand
  int32_t reactingTo = 0;      // identity of the item the aim answers (0: none)
  ItemRole role = ItemRole::None;
};

class HandPlan {
 public:
  HandPlan(const HumanLimits& limits, uint64_t seed);

  Aim Next(const SceneView& view);
  // Forgets the wipe under way (a new level).
  void Reset();

 private:
  bool Known(const SeenItem& item, const SceneView& view) const;
  // The loose pieces of every wall in view that are in the runner's lane ahead of him, read once a frame.
  struct LanePiece {
    float ahead = 0.0f;  // along the path from the runner
    float z = 0.0f;      // in the hand's frame
    int32_t item = 0;    // the wall it belongs to
    float x = 0.0f;      // across, in the hand's frame
  };
  void ReadLane(const SceneView& view);
  // How far ahead the nearest button of a gap's pair not yet struck is (the buttons stand well before
  // their gap); the gap's own distance when both are struck.
  float NearestButtonAhead(const SeenItem& item, const SceneView& view) const;
  // Where a piece lies on the path, kept while its pose is unchanged and it is read every call: most
  // pieces in view stand still, and finding each one's place on the path every frame was most of the
  // plan's cost. The table lives on from call to call (building it anew each frame cost as much again).
  struct PathPlace {
    uint64_t version = 0;  // the piece's transform version it was read at
    uint64_t read = 0;     // the call (reads_) that last read it
    float along = 0.0f;    // distance along the path
    float off = 0.0f;      // across the path from its middle
    float road = 0.0f;     // height of the road's middle there
  };
  std::unordered_map<int32_t, PathPlace> places_;
  const PathHolder* placesPath_ = nullptr;  // the path places_ were read on
  uint64_t reads_ = 0;
  std::vector<ObstaclePiece*> pieces_;  // one wall's, reused
  // How far ahead the nearest of them is (very far: none); notes its wall.
  float NearestThreat();
  // Wipes the lane clear of every wall's pieces, nearest rows first.
  bool WallAim(const SeenItem& item, const SceneView& view, Aim& aim);
  bool PlankAim(const SeenItem& item, const SceneView& view, Aim& aim);
  bool LeverAim(const SeenItem& item, const SceneView& view, Aim& aim);
  bool ButtonsAim(const SeenItem& item, const SceneView& view, Aim& aim);
  bool VasesAim(const SeenItem& item, const SceneView& view, Aim& aim);
  float Noise();
  // How far ahead of its own centre the hand reaches: where its tallest box sits, and its front.
  struct HandReach {
    float finger = 0.0f;
    float front = 0.0f;
    float back = 0.0f;
  };
  HandReach Reach(const SceneView& view) const;

  const HumanLimits& limits_;
  uint64_t random_;
  float restSide_ = 1.0f;
  float wipeSide_ = 0.0f;  // the way the current wipe across the lane goes, +1 to the right
  float wipeNoise_ = 0.0f;
  int32_t threatItem_ = 0;  // the wall the nearest piece in the lane belongs to
  std::vector<LanePiece> lane_;
  int32_t restingOn_ = 0;  // the gap button the hand has rested on since restingSince_ (0: none)
  double restingSince_ = 0.0;
  bool drawingBack_ = false;  // drawing back from that button to strike it again
};

}  // namespace cw::autoplay
