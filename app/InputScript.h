// Scripted touches for --input: a JSON file of timed finger events, played through the same input
// queue as real fingers, so a run with --fixed-dt and --seed replays exactly.
//   {"touches": [{"at": 1.0, "finger": 0, "phase": "down", "x": 270, "y": 300},
//                {"at": 1.5, "finger": 0, "phase": "move", "x": 400, "y": 300},
//                {"at": 2.0, "finger": 0, "phase": "up",   "x": 400, "y": 300}]}
// "at" is seconds of unscaled run time; x and y are pixels from the bottom left; phases are down, move,
// up and cancel. "x" and "y" may instead be given as "u" and "v", shares (0..1) of the screen size.
#pragma once

#include <string>
#include <vector>

namespace cw {

class InputScript {
 public:
  // Reads the file; on a problem returns false and sets *error to a message naming file and entry.
  bool Load(const std::string& file, std::string* error);
  // Queues every event due at or before `now` (unscaled seconds).
  void Feed(double now);
  size_t Remaining() const { return events_.size() - next_; }

 private:
  struct Event {
    double at;
    int finger;
    int phase;  // TouchPhase
    float x, y;
    bool relative;
  };
  std::vector<Event> events_;
  size_t next_ = 0;
};

}  // namespace cw
