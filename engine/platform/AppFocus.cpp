/*
 * Keeps one focused flag and one reason for a loss not yet taken. Lose cancels the fingers and
 * stores the reason, which waits for TakeLoss even if Gain comes first.
 */
#include "engine/platform/AppFocus.h"

#include "engine/core/Trace.h"
#include "engine/platform/Input.h"

namespace cw {
namespace {

struct State {
    bool focused = true;
    std::string pendingLoss;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void AppFocus::Lose(const std::string& reason) {
    State& s = S();
    Input::CancelAll();
    // The first untaken reason stays: "focus_lost" followed by "minimised" is taken as
    // "focus_lost".
    if (s.pendingLoss.empty()) s.pendingLoss = reason;
    if (!s.focused) return;  // minimised after losing focus: one loss
    s.focused = false;
    Trace::Write("focus", {{"focused", false}, {"reason", reason}});
}

void AppFocus::Gain(const std::string& reason) {
    State& s = S();
    if (s.focused) return;
    s.focused = true;
    Trace::Write("focus", {{"focused", true}, {"reason", reason}});
}

bool AppFocus::Focused() { return S().focused; }

std::string AppFocus::TakeLoss() {
    std::string r;
    // The swap leaves the stored reason empty, so one loss is handed out once.
    r.swap(S().pendingLoss);
    return r;
}

void AppFocus::Reset() { S() = State{}; }

}  // namespace cw
