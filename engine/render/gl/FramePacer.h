#pragma once
// How far drawing may run ahead of the GPU. Each frame's commands end with a fence, and before the
// next frame draws, the renderer waits until at most `framesAhead` earlier frames are still drawing.
// The renderer keeps one frame in flight: the GPU draws it while the next is prepared and sent. Left
// unbounded, Mesa's software rasterizer queued frame after frame, each holding its binned triangles
// in our memory (50 to 100 MiB more); with none in flight, its binning on our thread no longer
// overlapped the rasterising of the frame before (Level12 had 6 to 11 % fewer frames within 16.7 ms).
#include <GLES3/gl3.h>

#include <cstddef>
#include <deque>

namespace cw {

class FramePacer {
public:
    explicit FramePacer(int framesAhead);
    ~FramePacer();  // needs the context current, as every GL object's owner does
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Before a frame's first draw: waits for the frames beyond `framesAhead` to finish.
    void BeforeDraws();
    // After its last draw: marks the end of the frame's commands.
    void AfterDraws();

    int FramesAhead() const { return framesAhead_; }
    // Frames whose drawing may still be going on (their fences not yet waited for).
    size_t Pending() const { return fences_.size(); }

private:
    int framesAhead_;
    std::deque<GLsync> fences_;
};

}  // namespace cw
