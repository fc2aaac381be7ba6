// How far drawing runs ahead of the GPU: the frames beyond the allowed ones are finished before the
// next one draws (drawn offscreen on Mesa).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/gl/FramePacer.h"
#include "tests/support/OffscreenWindow.h"

namespace cw {
namespace {

class FramePacerGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = test::OpenOffscreenWindow(64, 64);
        ASSERT_NE(window, nullptr);
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    // A frame's worth of work, and a fence of our own at its end to ask whether it is done.
    static GLsync DrawFrame(FramePacer& pacer) {
        pacer.BeforeDraws();
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GLsync mark = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        pacer.AfterDraws();
        return mark;
    }
    static bool Done(GLsync mark) {
        GLint status = 0;
        glGetSynciv(mark, GL_SYNC_STATUS, 1, nullptr, &status);
        return status == GL_SIGNALED;
    }
    static Window* window;
};
Window* FramePacerGl::window = nullptr;

TEST_F(FramePacerGl, TheFramesBeyondTheAllowedOnesAreFinishedBeforeTheNextDraws) {
    for (int ahead : {0, 1, 2}) {
        FramePacer pacer(ahead);
        EXPECT_EQ(pacer.FramesAhead(), ahead);
        GLsync marks[4];
        for (GLsync& m : marks) m = DrawFrame(pacer);
        EXPECT_EQ(pacer.Pending(), static_cast<size_t>(ahead) + 1) << ahead << " ahead";
        pacer.BeforeDraws();
        EXPECT_EQ(pacer.Pending(), static_cast<size_t>(ahead)) << ahead << " ahead";
        // Every frame but the last `ahead` ones has finished drawing.
        for (int i = 0; i < 4 - ahead; ++i) EXPECT_TRUE(Done(marks[i])) << "frame " << i << ", " << ahead << " ahead";
        for (GLsync m : marks) glDeleteSync(m);
    }
    EXPECT_EQ(FramePacer(-3).FramesAhead(), 0) << "a negative count means none ahead";
}

}  // namespace
}  // namespace cw
