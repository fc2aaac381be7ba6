/*
 * Turns raw finger events into the list of touches the game reads for one frame. The Queue calls,
 * whether made directly or through InjectTouch, append to one queue and keep a separate list of
 * the sources that are down. Once a frame Update replays the queue against the live fingers and
 * copies them into the frame list behind TouchCount and GetTouch. A queued event therefore stays
 * unseen until the next Update, and a lift that would hide a tap is carried over to the one after.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <deque>

#include "engine/platform/Window.h"

namespace cw {
namespace {

enum class EventKind { Down, Move, Up, Cancel };

struct QueuedEvent {
    EventKind kind;
    int64_t source;
    Vec2 position;
};

struct Finger {
    int64_t source = 0;
    Touch touch;
    // Set by the Update that put the finger down. While it is set, moves leave the phase at Began
    // and a lift is put off.
    bool beganThisFrame = false;
};

struct InputState {
    std::deque<QueuedEvent> queue;
    // Sources down as far as the queued events go, with their last queued position (for CancelAll).
    std::vector<std::pair<int64_t, Vec2>> down;
    std::vector<Finger> fingers;  // in the order they went down
    std::vector<Touch> frame;     // what the game reads this frame
};

InputState& State() {
    static InputState state;
    return state;
}

// Finds only fingers still down. A source lifted and pressed again within one Update thus gets a
// new Finger, and the ended one keeps its final phase for the frame.
Finger* FindFinger(int64_t source) {
    for (auto& f : State().fingers) {
        if (f.source == source && f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled) {
            return &f;
        }
    }
    return nullptr;
}

// Fingers that ended in this Update still hold their ids, so no two touches of a frame share one.
// With 0 and 2 taken the result is 1.
int LowestFreeId() {
    int id = 0;
    for (;;) {
        bool used = std::any_of(State().fingers.begin(), State().fingers.end(),
                                [id](const Finger& f) { return f.touch.fingerId == id; });
        if (!used) return id;
        ++id;
    }
}

}  // namespace

int Input::TouchCount() { return static_cast<int>(State().frame.size()); }

Touch Input::GetTouch(int index) {
    const auto& frame = State().frame;
    if (index < 0 || index >= static_cast<int>(frame.size())) return Touch{};
    return frame[static_cast<size_t>(index)];
}

namespace {
std::pair<int64_t, Vec2>* DownEntry(int64_t source) {
    for (auto& d : State().down) {
        if (d.first == source) return &d;
    }
    return nullptr;
}
}  // namespace

void Input::QueueDown(int64_t sourceId, Vec2 position) {
    State().queue.push_back({EventKind::Down, sourceId, position});
    // A repeated down only updates the entry, so each source is listed once and CancelAll queues
    // one cancel for it.
    if (auto* d = DownEntry(sourceId)) d->second = position;
    else State().down.push_back({sourceId, position});
}
void Input::QueueMove(int64_t sourceId, Vec2 position) {
    State().queue.push_back({EventKind::Move, sourceId, position});
    if (auto* d = DownEntry(sourceId)) d->second = position;
}
void Input::QueueUp(int64_t sourceId, Vec2 position, bool canceled) {
    State().queue.push_back({canceled ? EventKind::Cancel : EventKind::Up, sourceId, position});
    // Dropped as soon as the lift is queued, not when it is applied, so a CancelAll before the
    // next Update adds no second lift.
    std::erase_if(State().down, [sourceId](const auto& d) { return d.first == sourceId; });
}

// The cancels go to the back of the queue, behind events already waiting. A finger whose down is
// still queued shows Began first and Canceled a frame later.
void Input::CancelAll() {
    const auto down = State().down;  // QueueUp edits the list
    for (const auto& [source, position] : down) QueueUp(source, position, true);
}

void Input::InjectTouch(int fingerId, TouchPhase phaseKind, float x, float y) {
    // Scripted fingers get their own source range so they never collide with real fingers or the mouse.
    const int64_t source = (int64_t{1} << 40) + fingerId;
    const Vec2 p{x, y};
    switch (phaseKind) {
        case TouchPhase::Began: QueueDown(source, p); break;
        case TouchPhase::Moved: QueueMove(source, p); break;
        case TouchPhase::Ended: QueueUp(source, p, false); break;
        case TouchPhase::Canceled: QueueUp(source, p, true); break;
        case TouchPhase::Stationary: break;
    }
}

void Input::Update() {
    InputState& s = State();
    // Fingers that ended last frame are gone now; the rest start out stationary.
    std::erase_if(s.fingers, [](const Finger& f) {
        return f.touch.phase == TouchPhase::Ended || f.touch.phase == TouchPhase::Canceled;
    });
    for (auto& f : s.fingers) {
        f.touch.phase = TouchPhase::Stationary;
        // Deltas add up over all of a finger's events in one Update, so they have to start from
        // zero.
        f.touch.deltaPosition = Vec2{0.0f, 0.0f};
        f.beganThisFrame = false;
    }

    std::deque<QueuedEvent> deferred;
    std::vector<int64_t> deferredSources;
    while (!s.queue.empty()) {
        QueuedEvent e = s.queue.front();
        s.queue.pop_front();
        // Once a source's lift is put off, its later events must wait behind it to keep their
        // order. Two quick taps queued together (down, up, down, up) show Began in the first
        // frame, Ended plus a new finger's Began in the second, and that finger's Ended in the
        // third.
        if (std::find(deferredSources.begin(), deferredSources.end(), e.source) != deferredSources.end()) {
            deferred.push_back(e);
            continue;
        }
        Finger* f = FindFinger(e.source);
        switch (e.kind) {
            case EventKind::Down:
                if (f) {
                    // A second "down" for a finger we think is down: treat it as a move there.
                    f->touch.deltaPosition += e.position - f->touch.position;
                    f->touch.position = e.position;
                    if (!f->beganThisFrame) f->touch.phase = TouchPhase::Moved;
                } else {
                    Finger nf;
                    nf.source = e.source;
                    nf.touch.fingerId = LowestFreeId();
                    nf.touch.position = e.position;
                    nf.touch.phase = TouchPhase::Began;
                    nf.beganThisFrame = true;
                    s.fingers.push_back(nf);
                }
                break;
            case EventKind::Move:
                if (!f) break;  // moves of a finger that is not down (mouse hover) are ignored
                if (e.position != f->touch.position) {
                    f->touch.deltaPosition += e.position - f->touch.position;
                    f->touch.position = e.position;
                    // A finger put down at (10, 10) and moved to (14, 10) in the same frame shows
                    // Began at (14, 10) with a delta of (4, 0).
                    if (!f->beganThisFrame) f->touch.phase = TouchPhase::Moved;
                }
                break;
            case EventKind::Up:
            case EventKind::Cancel:
                if (!f) break;
                if (f->beganThisFrame) {
                    // Keep the tap visible: the lift (and what follows for this source) waits a frame.
                    deferred.push_back(e);
                    deferredSources.push_back(e.source);
                    break;
                }
                f->touch.deltaPosition += e.position - f->touch.position;
                f->touch.position = e.position;
                f->touch.phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
        }
    }
    // The loop has emptied the queue, so the deferred events are first in line next frame, ahead
    // of anything queued later.
    s.queue = std::move(deferred);

    s.frame.clear();
    // Ended and canceled fingers are copied as well, which is why they are removed at the start of
    // the next Update and not here.
    for (const auto& f : s.fingers) s.frame.push_back(f.touch);
}

void Input::Reset() {
    State().queue.clear();
    State().down.clear();
    State().fingers.clear();
    State().frame.clear();
}

void Input::OnInput() {
    // Pumping comes first so that events it queues count in this frame. Without a window, events
    // queued by scripts are still applied.
    if (Window* window = Window::Current()) window->PumpEvents();
    Update();
}

}  // namespace cw
