// Scripted touches for --input, played through the same input queue as real fingers, so a run with
// --fixed-dt and --seed replays exactly. Two forms are read:
//
// JSON lines, one event a line (blank lines and lines starting with # are skipped):
//   {"t": 1.0, "touch": "down", "x": 270, "y": 300}     touch is down, move, up or cancel
//   {"t": 1.2, "touch": "move", "u": 0.6, "v": 0.3, "finger": 1}
//   {"t": 0.9, "press": "StartButton"}                   presses the active button of that name
//   {"t": 3.0, "focus": "lost"}                          the window loses the player (and the game
//   {"t": 5.0, "focus": "back"}                          pauses), then has him back (see AppFocus)
// or one JSON object: {"touches": [{"at": 1.0, "finger": 0, "phase": "down", "x": 270, "y": 300}, ...]}.
//
// Times are seconds of unscaled run time; x and y are pixels from the bottom left, u and v shares (0..1)
// of the screen. A press that finds no active, interactable button of that name fails the run.
#pragma once

#include <string>
#include <vector>

namespace cw {

class InputScript {
 public:
  // Reads the file; on a problem returns false and sets *error to a message naming file and entry.
  bool Load(const std::string& file, std::string* error);
  // Queues every event due at or before `now` (unscaled seconds). False, with *error set, when a
  // press finds no button.
  bool Feed(double now, std::string* error = nullptr);
  size_t Remaining() const { return events_.size() - next_; }

 private:
  struct Event {
    double at = 0;
    int finger = 0;
    int phase = 0;  // TouchPhase, or -1 for a button press, -2 / -3 for focus lost / back
    float x = 0, y = 0;
    bool relative = false;
    std::string button;
    std::string where;  // for messages
  };
  bool ReadEvent(const void* json, bool linesForm, const std::string& where, std::string* error);
  std::vector<Event> events_;
  size_t next_ = 0;
  std::string file_;
};

}  // namespace cw
