// Pauses the game when it loses the player (the window's focus, a minimised window, the app sent to
// the background, or --input's "focus" lines; see AppFocus) and resumes it when the player taps the
// "tap to continue" overlay. While paused, game time stands still and nothing of the level runs
// (World::PausedFrame); real time, the interface and drawing go on, and the sound holds.
// Traced: `paused` with the reason, `resumed` with the real seconds it lasted.
#pragma once

#include <string>

#include "app/PauseOverlay.h"
#include "engine/scene/Ref.h"

namespace cw {

class World;

class PauseController {
public:
    explicit PauseController(std::string overlayTemplate = "UI/PauseOverlay");
    // Runs the world's next frame, paused or not.
    void RunFrame(World& world, float dt);
    bool Paused() const { return paused_; }

private:
    void Pause(const std::string& reason);
    void Resume();

    std::string overlayTemplate_;
    Ref<PauseOverlay> overlay_;
    bool paused_ = false;
    double pausedAt_ = 0.0;
};

}  // namespace cw
