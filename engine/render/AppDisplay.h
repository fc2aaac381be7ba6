#pragma once
// Everything the app needs to show the game: the window (or offscreen surface), the renderer as an
// engine system of the world, the screen interface's draw list, the --stats overlay and the
// --screenshot shots. With --headless it opens nothing and makes no GL call at all; the screen size
// is then the --window size, so interface layout and touches behave as in a window of that size.
//
// The frame, as the app runs it (see engine/render/README.md):
//   while (display->PumpEvents()) {      // window events -> Input's queue; false once quit is asked
//       world.Frame(dt);                 // Input, ..., UiSystem, ..., Renderer::OnRender draws
//       display->Present();              // shows the frame
//       if (display->Finished()) break;  // every --screenshot written: exit (0 unless ScreenshotError)
//   }
// The app adds the Input and UiSystem systems itself (Input first). Destroy the display before the
// world (declare the world first): the display frees the renderer's GPU objects while its context lives.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DisplayOptions.h"

namespace cw {

class World;
class Window;
class Renderer;

class AppDisplay {
public:
    // Opens the window (or offscreen surface) and the renderer for `world`; adds the Renderer system,
    // hooks the UI draw list (UiSystem) and stats overlay. nullptr + *error on failure.
    static std::unique_ptr<AppDisplay> Open(const DisplayOptions& options, World& world, std::string* error);
    ~AppDisplay();
    AppDisplay(const AppDisplay&) = delete;
    AppDisplay& operator=(const AppDisplay&) = delete;

    // Reads input; false once the window asks to quit.
    bool PumpEvents();
    // After World::Frame: swap buffers (the Renderer draws in its OnRender) and queue the next shot.
    void Present();
    // A requested --screenshot has been written (every one, when several were asked for); the app then
    // exits. False when no screenshot was requested.
    bool Finished() const;
    // Messages of screenshots that could not be written (empty when all went well).
    const std::string& ScreenshotError() const { return screenshotError_; }
    // Paths written so far, in the order they were taken.
    const std::vector<std::string>& ScreenshotsWritten() const { return written_; }

    bool Headless() const { return !window_; }
    Window* GetWindow() const { return window_.get(); }
    // nullptr in --headless.
    Renderer* GetRenderer() const { return renderer_; }

private:
    AppDisplay() = default;
    void RequestNextShot();

    std::unique_ptr<Window> window_;
    Renderer* renderer_ = nullptr;  // owned by the world
    std::vector<DisplayOptions::ScreenshotRequest> shots_;  // still to take, earliest first
    std::vector<std::string> written_;
    std::string screenshotError_;
    bool anyRequested_ = false;
    bool vsync_ = false;
};

}  // namespace cw
