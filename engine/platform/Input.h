#pragma once
// Touch input: every finger on the screen with its phase for this frame, in window pixels with the origin
// at the bottom left. The mouse acts as one finger. Scripted input (tests, replays) goes through
// InjectTouch and follows exactly the same rules as real events.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/runtime/EngineSystem.h"

namespace cw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f, 0.0f};
    Vec2 deltaPosition{0.0f, 0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// The frame's touches are rebuilt once per frame (OnInput) from the events queued since the last frame:
// - a finger put down shows Began for one frame, then Moved or Stationary while it stays down;
// - a finger lifted shows Ended (or Canceled) for one frame at its last position, then is gone;
// - a finger that goes down and up within one frame still shows Began first and Ended the frame after,
//   so a quick tap is never lost.
// Finger ids are small integers; the lowest free id is given to each new finger (0 for the first).
class Input : public EngineSystem {
public:
    static int TouchCount();
    // The i-th touch of this frame (in the order the fingers went down); a default touch when out of range.
    static Touch GetTouch(int index);
    static bool TouchSupported() { return true; }

    // Queues an event for the next frame update. phase Began = finger down, Moved = finger moved to (x, y),
    // Ended = finger lifted, Canceled = touch cancelled by the system; Stationary queues nothing.
    // fingerId is the caller's own id for the finger; it is mapped to a small frame id like real fingers.
    static void InjectTouch(int fingerId, TouchPhase phaseKind, float x, float y);

    // Raw event sources (the window's SDL events). sourceId is unique per physical finger; the mouse
    // uses kMouseSource.
    static constexpr int64_t kMouseSource = -1000;
    static void QueueDown(int64_t sourceId, Vec2 position);
    static void QueueMove(int64_t sourceId, Vec2 position);
    static void QueueUp(int64_t sourceId, Vec2 position, bool canceled = false);
    // Cancels every finger that is down (or queued to go down): the window lost focus or the app went
    // to the background, so their lifts will never arrive. They show Canceled, never Ended.
    static void CancelAll();

    // Applies the queued events; called once per frame (OnInput does it, tests may call it directly).
    static void Update();
    // Forgets every finger and queued event.
    static void Reset();

    void OnInput() override;
};

}  // namespace cw
