// The "tap to continue" screen over a paused game (content/UI/PauseOverlay). Its full-screen button
// calls Continue; the app's pause controller takes the tap up on its next frame.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Reflect.h"

namespace cw {

class PauseOverlay : public Component {
    CW_COMPONENT(PauseOverlay)
public:
    void Continue() { continued = true; }
    // Whether the player tapped since the last call.
    bool TakeContinue() {
        const bool was = continued;
        continued = false;
        return was;
    }

    static void Reflect(TypeBuilder<PauseOverlay>& t) { t.Method("Continue", &PauseOverlay::Continue); }

private:
    bool continued = false;
};

}  // namespace cw
