#include "engine/render/gl/FramePacer.h"

#include <algorithm>

namespace cw {

namespace {
// A frame that takes longer than this is waited for no more: the game goes on rather than hang on a
// lost device.
constexpr GLuint64 kWaitStepNs = 100'000'000;
constexpr int kMaxWaitSteps = 20;
}  // namespace

FramePacer::FramePacer(int framesAhead) : framesAhead_(std::max(0, framesAhead)) {}

FramePacer::~FramePacer() {
    for (GLsync f : fences_) glDeleteSync(f);
}

void FramePacer::BeforeDraws() {
    while (fences_.size() > static_cast<size_t>(framesAhead_)) {
        GLsync f = fences_.front();
        fences_.pop_front();
        for (int step = 0; step < kMaxWaitSteps; ++step) {
            const GLenum r = glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitStepNs);
            if (r != GL_TIMEOUT_EXPIRED) break;  // signalled, or the wait itself failed
        }
        glDeleteSync(f);
    }
}

void FramePacer::AfterDraws() {
    if (GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back(f);
}

}  // namespace cw
