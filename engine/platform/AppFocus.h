#pragma once
// Whether the game has the player: the window reports focus lost and back, a minimised or hidden
// window and the system's background events; scripted input (--input) may do the same. Losing focus
// cancels every finger at once (their lifts would go elsewhere) and leaves a pause request that the
// app's pause takes up; coming back does not resume by itself, the player does, with a tap.
// Each change is traced: `focus` with `focused` and the reason.
#include <string>

namespace cw {

class AppFocus {
public:
    // reason: "focus_lost", "minimised", "hidden", "background", "script".
    static void Lose(const std::string& reason);
    static void Gain(const std::string& reason);
    static bool Focused();

    // The reason of a loss not yet taken (and clears it); empty when there was none since the last call.
    static std::string TakeLoss();
    // Back to focused with nothing pending (tests, a new run).
    static void Reset();
};

}  // namespace cw
