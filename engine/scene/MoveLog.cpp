/*
 * Keeps a list of noted transforms, each at most once, until Take hands it over. A transform
 * stores its own index in `moveEntry`, with UINT32_MAX for none.
 */
#include "engine/scene/MoveLog.h"

#include "engine/scene/Transform.h"

namespace cw {

MoveLog::~MoveLog() {
  for (Transform* t : entries_) {
    if (t) t->moveEntry = UINT32_MAX;
  }
}

void MoveLog::Note(Transform& t) {
  if (t.moveEntry != UINT32_MAX) return;
  t.moveEntry = static_cast<uint32_t>(entries_.size());
  entries_.push_back(&t);
  ++noted_;
}

void MoveLog::Drop(Transform& t) {
  if (t.moveEntry == UINT32_MAX || t.moveEntry >= entries_.size() || entries_[t.moveEntry] != &t) return;
  // The slot stays as a null, so the other transforms' indexes remain right.
  entries_[t.moveEntry] = nullptr;
  t.moveEntry = UINT32_MAX;
  --noted_;
}

void MoveLog::Take(std::vector<Transform*>& out) {
  out.clear();
  for (Transform* t : entries_) {
    if (!t) continue;
    t->moveEntry = UINT32_MAX;
    out.push_back(t);
  }
  entries_.clear();
  noted_ = 0;
}

}  // namespace cw
