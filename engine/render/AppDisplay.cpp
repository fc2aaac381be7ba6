#include "engine/render/AppDisplay.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/gl/Renderer.h"
#include "engine/runtime/World.h"

namespace cw {

std::unique_ptr<AppDisplay> AppDisplay::Open(const DisplayOptions& options, World& world, std::string* error) {
    if (const std::string why = options.Validate(); !why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<AppDisplay> d(new AppDisplay());
    if (options.headless) {
        // Nothing to open: the interface lays out and hit-tests against the configured size.
        Screen::SetSize(options.width, options.height, 1.0f);
        return d;
    }
    if (world.GetSystem<Renderer>()) {
        if (error) *error = "this world already has a renderer";
        return nullptr;
    }
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.offscreen = options.offscreen;
    wo.fullscreen = options.fullscreen;
    wo.x = options.x;
    wo.y = options.y;
    wo.vsync = !options.offscreen && Time::VSync();
    d->window_ = Window::Create(wo, error);
    if (!d->window_) return nullptr;
    d->vsync_ = wo.vsync;

    auto renderer = std::make_unique<Renderer>(d->window_.get());
    std::string why;
    if (!renderer->Init(&why)) {
        if (error) *error = "cannot start the renderer: " + why;
        return nullptr;
    }
    renderer->SetShowStats(options.stats);
    // Without a source of its own the renderer draws the world's UiSystem each frame, whenever the app
    // adds it; nothing to hook here beyond leaving that in place.
    d->renderer_ = world.AddSystem(std::move(renderer));
    // Frames are drawn from now on: keep what each physics step moved, so frames between steps blend.
    Time::State().keepStepPoses = true;

    d->shots_ = options.screenshots;
    if (d->shots_.empty() && !options.screenshotPath.empty()) {
        d->shots_.push_back({options.screenshotPath, options.screenshotSeconds});
    }
    // Earliest first; shots asked for the same moment keep their order and come out of one frame each.
    std::stable_sort(d->shots_.begin(), d->shots_.end(),
                     [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    d->anyRequested_ = !d->shots_.empty();
    d->RequestNextShot();
    return d;
}

AppDisplay::~AppDisplay() {
    // The world outlives the display and still owns the renderer: free its GPU objects now, while the
    // context exists, and leave it unable to draw.
    if (renderer_ && window_) {
        window_->MakeCurrent();
        renderer_->ReleaseGpu();
        Time::State().keepStepPoses = false;
    }
}

void AppDisplay::RequestNextShot() {
    if (!renderer_ || shots_.empty()) return;
    renderer_->RequestScreenshot(shots_.front().path, shots_.front().seconds);
    shots_.erase(shots_.begin());
}

bool AppDisplay::PumpEvents() {
    if (!window_) return true;
    window_->PumpEvents();
    return !window_->QuitRequested();
}

void AppDisplay::Present() {
    if (!window_) return;
    if (renderer_ && renderer_->ScreenshotTaken() && !renderer_->ScreenshotPending()) {
        if (renderer_->ScreenshotError().empty()) {
            written_.push_back(renderer_->LastScreenshotPath());
        } else {
            if (!screenshotError_.empty()) screenshotError_ += "\n";
            screenshotError_ += renderer_->ScreenshotError();
        }
        renderer_->ClearScreenshotResult();
        RequestNextShot();
    }
    const bool vsync = !window_->IsOffscreen() && Time::VSync();
    if (vsync != vsync_) {
        window_->SetVsync(vsync);
        vsync_ = vsync;
    }
    window_->SwapBuffers();
}

bool AppDisplay::Finished() const {
    if (!anyRequested_ || !renderer_) return false;
    return shots_.empty() && !renderer_->ScreenshotPending() && !renderer_->ScreenshotTaken();
}

}  // namespace cw
