#pragma once
// The --stats overlay: frames per second and frame time on the wall clock, the last whole frame's CPU
// time by phase, bodies awake, draw calls and triangles, in the top left corner, in a small built-in
// bitmap font so it needs no content.
#include <string>

#include "engine/runtime/FrameStats.h"
#include "engine/ui/UiDrawList.h"

namespace cw {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int visibleRenderers = 0;
    int shadowCasters = 0;
    int shadowMapSize = 0;  // texels per side; 0 when no shadows were drawn
    double submitMs = 0.0;  // CPU time spent building and submitting the frame
};

class StatsOverlay {
public:
    // Feeds one frame's wall time in seconds; keeps a smoothed rate.
    void AddFrame(double seconds);
    float FramesPerSecond() const { return fps_; }
    float FrameMilliseconds() const { return frameMs_; }
    // `frame` holds the last complete frame's figures; `stats` this frame's drawing so far.
    std::string Text(const RenderStats& stats, const FrameStats& frame) const;
    // Appends the text's quads (window pixels, origin bottom left) for a window of the given height.
    void Build(UiDrawList& list, const RenderStats& stats, const FrameStats& frame, int heightPx, float pixelScale) const;

private:
    float fps_ = 0.0f, frameMs_ = 0.0f;
    bool first_ = true;
};

}  // namespace cw
