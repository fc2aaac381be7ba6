#pragma once
// How far drawing may run ahead of the GPU. Each frame's commands end with a fence, and before the
// next frame draws, the renderer waits until at most `framesAhead` earlier frames are still drawing.
// On a software rasterizer the GPU is threads of this process, and every frame it has queued keeps
// its binned triangles in our memory; there no frame runs ahead: a frame's input, physics and logic
// still run while the one before is rasterised, only its draws wait for it. A GPU keeps one frame
// in flight, as double buffering does anyway.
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

    // The frames one may run ahead on the GL_RENDERER named: 0 on a software rasterizer, 1 otherwise.
    static int FramesAheadFor(const char* glRenderer);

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
