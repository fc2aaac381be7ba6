#include "app/PauseController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/AppFocus.h"
#include "engine/platform/Audio.h"
#include "engine/runtime/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"

namespace cw {

PauseController::PauseController(std::string overlayTemplate) : overlayTemplate_(std::move(overlayTemplate)) {}

void PauseController::Pause(const std::string& reason) {
    paused_ = true;
    pausedAt_ = Time::unscaledTime();
    Audio::SetPaused(true);
    // Made on the first pause, not at start, so a run that never pauses has exactly the scene it had.
    if (!overlay_) {
        if (auto t = Assets::Load<Template>(overlayTemplate_)) {
            if (SceneObject* o = t->Instantiate()) overlay_ = o->GetComponent<PauseOverlay>();
        }
        if (!overlay_) Log::Warning("pause", "the overlay \"" + overlayTemplate_ + "\" could not be made; paused without it");
    }
    if (overlay_) {
        overlay_->TakeContinue();
        overlay_->Owner()->SetActive(true);
    }
    Trace::Write("paused", {{"reason", reason}});
}

void PauseController::Resume() {
    paused_ = false;
    if (overlay_) overlay_->Owner()->SetActive(false);
    Audio::SetPaused(false);
    Trace::Write("resumed", {{"seconds", Time::unscaledTime() - pausedAt_}});
}

void PauseController::RunFrame(World& world, float dt) {
    const std::string loss = AppFocus::TakeLoss();
    if (!paused_ && !loss.empty()) {
        Pause(loss);
        // One frame in which no time passes: the level sees its fingers cancelled, as it would in play.
        world.Frame(0.0f);
        return;
    }
    if (paused_) {
        // Without an overlay to tap, coming back is all there is to wait for.
        const bool go = overlay_ ? overlay_->TakeContinue() : AppFocus::Focused();
        if (go) {
            Resume();
            world.Frame(dt);
            return;
        }
        world.PausedFrame(dt);
        return;
    }
    world.Frame(dt);
}

}  // namespace cw
