#include "tests/platform/PowerCutVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace cw::test {

namespace {

constexpr int64_t kSector = 512;

PowerCutVfs* gVfs = nullptr;  // the one in use (the callbacks are plain functions)

struct CutFile {
  sqlite3_file base;   // first, so SQLite's pointer is ours
  sqlite3_file* real;  // the system layer's file, allocated with its own size
  std::string path;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->real; }
const std::string& PathOf(sqlite3_file* f) { return reinterpret_cast<CutFile*>(f)->path; }

int64_t SizeOf(sqlite3_file* real) {
  sqlite3_int64 size = 0;
  return real->pMethods->xFileSize(real, &size) == SQLITE_OK ? size : 0;
}

// The bytes of [offset, offset + n) that the file holds now (a range past its end gives fewer).
std::string Bytes(sqlite3_file* real, int64_t offset, int64_t n) {
  const int64_t size = SizeOf(real);
  const int64_t end = std::min(size, offset + n);
  if (end <= offset) return {};
  std::string out(static_cast<size_t>(end - offset), '\0');
  real->pMethods->xRead(real, out.data(), static_cast<int>(out.size()), offset);
  return out;
}

int Close(sqlite3_file* f) {
  CutFile* file = reinterpret_cast<CutFile*>(f);
  int rc = SQLITE_OK;
  if (file->real->pMethods) rc = file->real->pMethods->xClose(file->real);
  std::free(file->real);
  file->path.~basic_string();
  return rc;
}

int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 offset) {
  if (gVfs->Cut()) return SQLITE_IOERR_READ;
  return Real(f)->pMethods->xRead(Real(f), out, n, offset);
}

int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
  if (!gVfs->Tick()) return SQLITE_IOERR_WRITE;
  PowerCutVfs::Change change;
  change.offset = offset;
  change.sizeBefore = SizeOf(Real(f));
  change.before = Bytes(Real(f), offset, n);
  change.after.assign(static_cast<const char*>(data), static_cast<size_t>(n));
  gVfs->Record(PathOf(f), std::move(change));
  return Real(f)->pMethods->xWrite(Real(f), data, n, offset);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (!gVfs->Tick()) return SQLITE_IOERR_TRUNCATE;
  PowerCutVfs::Change change;
  change.truncate = true;
  change.offset = size;
  change.sizeBefore = SizeOf(Real(f));
  change.before = Bytes(Real(f), size, std::max<int64_t>(0, change.sizeBefore - size));
  gVfs->Record(PathOf(f), std::move(change));
  return Real(f)->pMethods->xTruncate(Real(f), size);
}

// What a sync makes durable is this layer's own record, so the disk itself is not asked to sync:
// a test of a few hundred cuts then takes a second, not minutes of waiting on the disk.
int Sync(sqlite3_file* f, int) {
  if (!gVfs->Tick()) return SQLITE_IOERR_FSYNC;
  gVfs->Synced(PathOf(f));
  return SQLITE_OK;
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  if (gVfs->Cut()) return SQLITE_IOERR_FSTAT;
  return Real(f)->pMethods->xFileSize(Real(f), size);
}

// Locks and the shared memory index pass straight through: neither changes what is on disk.
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

// Version 2: the shared memory calls, and no memory-mapped reads (which would bypass the counting).
const sqlite3_io_methods kMethods = {2,        Close,       Read,       Write,     Truncate,
                                     Sync,     FileSize,    Lock,       Unlock,    CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock,
                                     ShmBarrier, ShmUnmap,   nullptr,    nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  CutFile* file = reinterpret_cast<CutFile*>(f);
  file->base.pMethods = nullptr;
  sqlite3_vfs* real = gVfs->Real();
  file->real = static_cast<sqlite3_file*>(std::calloc(1, static_cast<size_t>(real->szOsFile)));
  if (!file->real) return SQLITE_NOMEM;
  if (gVfs->Cut()) {
    std::free(file->real);
    return SQLITE_CANTOPEN;
  }
  const int rc = real->xOpen(real, name, file->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // The system layer may have set its methods even on failure; then it must be closed.
    if (file->real->pMethods) file->real->pMethods->xClose(file->real);
    std::free(file->real);
    return rc;
  }
  new (&file->path) std::string(name ? name : "");
  if (flags & SQLITE_OPEN_MAIN_DB) gVfs->Opened(file->path);
  file->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (!gVfs->Tick()) return SQLITE_IOERR_DELETE;
  const int rc = gVfs->Real()->xDelete(gVfs->Real(), name, syncDir);
  if (rc == SQLITE_OK) gVfs->Deleted(name);
  return rc;
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return gVfs->Real()->xAccess(gVfs->Real(), name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return gVfs->Real()->xFullPathname(gVfs->Real(), name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gVfs->Real()->xDlOpen(gVfs->Real(), name); }
void DlError(sqlite3_vfs*, int n, char* out) { gVfs->Real()->xDlError(gVfs->Real(), n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return gVfs->Real()->xDlSym(gVfs->Real(), handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { gVfs->Real()->xDlClose(gVfs->Real(), handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return gVfs->Real()->xRandomness(gVfs->Real(), n, out); }
int Sleep(sqlite3_vfs*, int micros) { return gVfs->Real()->xSleep(gVfs->Real(), micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return gVfs->Real()->xCurrentTime(gVfs->Real(), out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return gVfs->Real()->xGetLastError(gVfs->Real(), n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return gVfs->Real()->xCurrentTimeInt64(gVfs->Real(), out);
}

void WriteAt(int fd, int64_t offset, const std::string& bytes) {
  if (!bytes.empty()) (void)!::pwrite(fd, bytes.data(), bytes.size(), offset);
}

}  // namespace

PowerCutVfs::PowerCutVfs(uint64_t cutAt, uint64_t seed) : cutAt_(cutAt), rng_(seed) {
  real_ = sqlite3_vfs_find(nullptr);
  vfs_ = new sqlite3_vfs{};
  vfs_->iVersion = 2;
  vfs_->szOsFile = static_cast<int>(sizeof(CutFile));
  vfs_->mxPathname = real_->mxPathname;
  vfs_->zName = "power-cut";
  vfs_->xOpen = Open;
  vfs_->xDelete = Delete;
  vfs_->xAccess = Access;
  vfs_->xFullPathname = FullPathname;
  vfs_->xDlOpen = DlOpen;
  vfs_->xDlError = DlError;
  vfs_->xDlSym = DlSym;
  vfs_->xDlClose = DlClose;
  vfs_->xRandomness = Randomness;
  vfs_->xSleep = Sleep;
  vfs_->xCurrentTime = CurrentTime;
  vfs_->xGetLastError = GetLastError;
  vfs_->xCurrentTimeInt64 = CurrentTimeInt64;
  gVfs = this;
  sqlite3_vfs_register(vfs_, 1);
}

PowerCutVfs::~PowerCutVfs() {
  sqlite3_vfs_unregister(vfs_);
  delete vfs_;
  gVfs = nullptr;
}

bool PowerCutVfs::Tick() {
  ++calls_;
  if (cutAt_ != 0 && calls_ >= cutAt_) cut_ = true;
  return !cut_;
}

void PowerCutVfs::Settle() {
  for (auto& [path, changes] : unsynced_) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // Back to the file as last synced: the changes undone, last first.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
      if (it->truncate) {
        (void)!::ftruncate(fd, it->sizeBefore);
        WriteAt(fd, it->offset, it->before);
      } else {
        WriteAt(fd, it->offset, it->before);
        (void)!::ftruncate(fd, it->sizeBefore);
      }
    }
    // Then what the disk happened to keep: each change whole, lost, or (a write) torn after some of
    // its sectors.
    for (const Change& c : changes) {
      const int fate = static_cast<int>(rng_() % 4);
      if (fate == 0) continue;
      if (c.truncate) {
        (void)!::ftruncate(fd, c.offset);
      } else if (fate == 1 && c.after.size() > static_cast<size_t>(kSector)) {
        const size_t sectors = c.after.size() / static_cast<size_t>(kSector);
        WriteAt(fd, c.offset, c.after.substr(0, static_cast<size_t>(kSector) * (1 + rng_() % sectors)));
      } else {
        WriteAt(fd, c.offset, c.after);
      }
    }
    ::close(fd);
  }
  unsynced_.clear();
  // The index of the write-ahead log lives in shared memory, which does not outlive the power.
  std::error_code ec;
  for (const std::string& db : databases_) std::filesystem::remove(db + "-shm", ec);
}

}  // namespace cw::test
