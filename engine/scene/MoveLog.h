// The transforms that moved since their watcher last looked. A system that keeps its own copy of
// objects' poses (physics) hands its log to the transforms it watches (Transform::Watch); each
// move of a watched object, its own or an ancestor's, notes the transform here once until the watcher
// takes the log. A sync then visits what moved instead of everything it watches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cw {

class Transform;

// Something that watches a transform (a body, a collider): the transform keeps its watchers in a
// list, so whoever takes the log reaches them from the transform without a search.
struct MoveWatcher {
  MoveWatcher* nextWatcher = nullptr;
  uint8_t watcherKind = 0;  // the watcher's own tag for what it is
};

class MoveLog {
 public:
  MoveLog() = default;
  MoveLog(const MoveLog&) = delete;
  MoveLog& operator=(const MoveLog&) = delete;
  // Its watchers let go of every transform first (Transform::Unwatch).
  ~MoveLog();

  // Notes `t` (a watched transform) unless it is noted already: by a move, or by the watcher itself
  // for a transform it wants to visit at its next look.
  void Note(Transform& t);
  // Drops `t` if it is noted (its watcher has seen all it needs).
  void Drop(Transform& t);
  // Moves the noted transforms into `out` (cleared first), in the order they were noted; each is
  // noted again at its next move.
  void Take(std::vector<Transform*>& out);
  bool Empty() const { return noted_ == 0; }

 private:
  friend class Transform;
  std::vector<Transform*> entries_;  // a dropped entry leaves a null
  size_t noted_ = 0;
};

}  // namespace cw
