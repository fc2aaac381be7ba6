// An SQLite file layer for tests that cuts the power. It passes every call to the system's own layer
// and counts the calls that change a file (writes, truncations, syncs, deletions); at the chosen one
// the power goes: that call and every one after it fails, as if the machine had stopped. Settle()
// then leaves on disk what a disk may hold after a cut: everything up to each file's last sync, plus
// any subset of the changes since then, each whole or lost, a write also torn after some of its
// 512-byte pieces; the shared memory index (the -shm file) is gone with the power.
//
// While one exists it is SQLite's default file layer, so code under test opens databases through it
// unchanged. One at a time; the connections through it must be closed before Settle().
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

struct sqlite3_vfs;

namespace cw::test {

class PowerCutVfs {
 public:
  // The power goes at the `cutAt`-th changing call (1 is the first); 0 never cuts. `seed` picks what
  // survives of the unsynced writes.
  PowerCutVfs(uint64_t cutAt, uint64_t seed);
  ~PowerCutVfs();
  PowerCutVfs(const PowerCutVfs&) = delete;
  PowerCutVfs& operator=(const PowerCutVfs&) = delete;

  bool Cut() const { return cut_; }
  // Changing calls made so far (those after the cut included).
  uint64_t Calls() const { return calls_; }
  // Rewrites the files to one state the disk may be left in, then removes the -shm files.
  void Settle();

  // Used by the layer's callbacks.
  struct Change {
    bool truncate = false;
    int64_t offset = 0;           // a write's offset, or the size a truncation cut to
    int64_t sizeBefore = 0;       // the file's size before the change
    std::string before, after;    // the bytes the change replaced or removed, and a write's bytes
  };
  bool Tick();  // counts a changing call; false once the power is gone
  void Record(const std::string& path, Change change) { unsynced_[path].push_back(std::move(change)); }
  void Synced(const std::string& path) { unsynced_.erase(path); }
  void Deleted(const std::string& path) { unsynced_.erase(path); }
  void Opened(const std::string& database) { databases_.insert(database); }
  sqlite3_vfs* Real() const { return real_; }

 private:
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs* vfs_ = nullptr;
  uint64_t cutAt_ = 0, calls_ = 0;
  bool cut_ = false;
  std::mt19937_64 rng_;
  std::map<std::string, std::vector<Change>> unsynced_;  // per file, in the order made
  std::set<std::string> databases_;                      // main database files opened
};

}  // namespace cw::test
