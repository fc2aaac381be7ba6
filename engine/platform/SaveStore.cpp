/*
 * Keeps typed values in one SQLite table through three prepared statements, and picks at
 * construction where that table lives. A writable folder gets the file itself, a damaged file is
 * renamed and a new one started, an unwritable file is copied into memory, and whatever else goes
 * wrong ends in an empty in-memory store. The getters and setters work the same on all of these,
 * since they touch just the current connection and its statements. A getter goes through Find; a
 * setter binds its value first and then calls Upsert. Statements are reset after each use, so the
 * next call can bind again.
 */
#include "engine/platform/SaveStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace cw {
namespace {

// 'CWAY': marks a database as this game's save store.
constexpr int kApplicationId = 0x43574159;
// CheckSchema accepts exactly this number, so raising it without a migration step makes existing
// files count as damaged and be moved aside.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
// Longest key or string value; SQLite's own limit is near 1 GB and sizes are passed as int.
constexpr size_t kMaxBytes = 64u << 20;

// The store is held in a function-local static, built on first use, so it does not depend on the
// order in which other globals are set up.
std::unique_ptr<SaveStore>& InstanceSlot() {
  static std::unique_ptr<SaveStore> instance;
  return instance;
}

std::string Timestamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // UTC in fixed-width fields, so the names made from it sort by time whatever the local time
  // zone.
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

void Report(const std::string& message, const nlohmann::json& fields) {
  Log::Warning("save store", message);
  Trace::Write("save_store", fields);
}

// Runs one statement that returns nothing; false with the reason on failure.
bool Exec(sqlite3* db, const char* sql, std::string& reason) {
  char* err = nullptr;
  // The reason is written on failure alone; a caller may pass a string that already holds an
  // earlier message and keep it on success.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  reason = err ? err : sqlite3_errmsg(db);
  sqlite3_free(err);
  return false;
}

// First column of the first row of a query as an integer.
bool QueryInt(sqlite3* db, const char* sql, int64_t& out, std::string& reason, int& code) {
  sqlite3_stmt* st = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(st);
    // A query without a row leaves SQLITE_DONE in code and so counts as a failure; out is then
    // unchanged.
    if (code == SQLITE_ROW) {
      out = sqlite3_column_int64(st, 0);
      code = SQLITE_OK;
    }
  }
  // The message is read before the statement is finalized, while it still belongs to this query.
  if (code != SQLITE_OK) reason = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return code == SQLITE_OK;
}

bool IsDamageCode(int code) {
  // Extended result codes carry the primary code in their low byte: 267 (11 + 256) becomes 11,
  // SQLITE_CORRUPT.
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT;
}

// Tiny RAII reset so a statement never stays busy after a call.
struct StmtReset {
  sqlite3_stmt* st;
  ~StmtReset() {
    // The reset ends the statement's hold on the database and allows new bindings; clearing them
    // keeps one call's values from reaching the next.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

}  // namespace

// Returns a usable reference even when the file could not be opened, because the constructor falls
// back to memory; IsPersistent tells whether values reach the disk.
SaveStore& SaveStore::Open(const std::filesystem::path& dataDir) {
  auto& slot = InstanceSlot();
  slot.reset();  // the old connection closes before the new one opens the same file
  slot = std::make_unique<SaveStore>(dataDir);
  return *slot;
}

SaveStore& SaveStore::Instance() {
  auto& slot = InstanceSlot();
  if (!slot) {
    Log::Warning("save store", "used before it was opened; nothing is saved this run");
    // The empty path sends the constructor straight to the in-memory store. The slot is then
    // filled, so the warning does not repeat until Close.
    slot = std::make_unique<SaveStore>(std::filesystem::path());
  }
  return *slot;
}

void SaveStore::Close() { InstanceSlot().reset(); }

SaveStore::SaveStore(const std::filesystem::path& dataDir) : dir(dataDir) {
  if (dir.empty()) {
    OpenInMemory();
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    std::string why = ec ? ec.message() : "not a directory";
    Report("cannot create the data directory '" + dir.string() + "' (" + why + "); progress is not saved this run",
           {{"error", "data_dir"}, {"path", dir.string()}, {"reason", why}});
    OpenInMemory();
    return;
  }
  file = dir / "save.db";
  std::string readOnlyReason;
  // Tested before opening, because SQLite opens a write-protected file read-only even when asked
  // for read-write; a successful open would not show that saving is impossible.
  if (!Writable(readOnlyReason)) {
    OpenReadOnly(readOnlyReason);
    return;
  }
  std::string reason;
  OpenResult result = OpenFile(reason);
  // Damage alone leads to a rename. A file that merely failed to open, for example because it was
  // locked, keeps its name and its contents.
  if (result == OpenResult::Damaged) {
    // The connection must be gone before the rename, or it would go on using the moved file and
    // its log.
    CloseDb();
    std::string moveError;
    if (!MoveAside(moveError)) {
      // The damaged file stays where it is, untouched, so nothing more is lost.
      Report("'" + file.string() + "' is not a readable save store (" + reason + ") and could not be moved aside (" +
                 moveError + "); progress is not saved this run",
             {{"error", "damaged"}, {"path", file.string()}, {"reason", reason}, {"moveError", moveError}});
      file.clear();
      OpenInMemory();
      return;
    }
    Report("'" + file.string() + "' is not a readable save store (" + reason + "); it was moved to '" +
               movedAside->string() + "' and an empty store was started",
           {{"error", "damaged"}, {"path", file.string()}, {"movedTo", movedAside->string()}, {"reason", reason}});
    // The old name is free now, so this creates a fresh database. Damage reported a second time is
    // handled below as a plain failure, so there is no further rename.
    result = OpenFile(reason);
  }
  if (result != OpenResult::Ready) {
    Report("cannot open '" + file.string() + "' (" + reason + "); progress is not saved this run",
           {{"error", "open"}, {"path", file.string()}, {"reason", reason}});
    // The path is cleared after the report has used it; an empty path is how FilePath shows an
    // in-memory store.
    CloseDb();
    file.clear();
    OpenInMemory();
    return;
  }
  // Reached only with the real file open and its statements ready, so the fallbacks above leave
  // the flag false.
  persistent = true;
}

SaveStore::~SaveStore() { CloseDb(); }

void SaveStore::CloseDb() {
  // Statements go before their connection. Finalizing null does nothing and the pointers are
  // nulled, so this may run repeatedly, as it does at the start of OpenFile, LoadCopy and
  // OpenInMemory.
  sqlite3_finalize(selectStmt);
  sqlite3_finalize(upsertStmt);
  sqlite3_finalize(deleteStmt);
  selectStmt = upsertStmt = deleteStmt = nullptr;
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// Leaves db set even when it fails, so that the message can still be read from it; the constructor
// then calls CloseDb.
SaveStore::OpenResult SaveStore::OpenFile(std::string& reason) {
  CloseDb();
  int code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) {
    // SQLite normally hands back a connection even when opening fails; db is null just when there
    // was no memory for one.
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // With two copies of the game on one file, a call waits up to 5 seconds for the other's lock
  // instead of failing at once.
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  int64_t tables = 0;
  // SQLite reads the file lazily, so this first query, not the open, is where a file that is no
  // database is found out.
  if (!QueryInt(db, "SELECT count(*) FROM sqlite_master", tables, reason, code)) {
    return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // A file just created, or one of zero bytes, has no tables and is set up as a new store; any
  // other must already have the right shape.
  if (tables == 0) {
    if (!CreateSchema(reason)) return OpenResult::Failed;
  } else {
    OpenResult schema = CheckSchema(reason);
    if (schema != OpenResult::Ready) return schema;
  }

  OpenResult pages = CheckPages(reason);
  if (pages != OpenResult::Ready) return pages;

  // Write-ahead log with a full sync per commit: each Set is durable when it returns, a crash rolls
  // back an unfinished write, and readers in another copy of the game never block a writer.
  std::string ignored;
  // A refused switch to the log is not an error: the store then goes on with the journal mode it
  // has.
  Exec(db, "PRAGMA journal_mode=WAL", ignored);
  if (!Exec(db, "PRAGMA synchronous=FULL", reason)) return OpenResult::Failed;
  // The statements come last, since preparing them needs the entries table to exist.
  if (!Prepare()) {
    reason = sqlite3_errmsg(db);
    return OpenResult::Failed;
  }
  return OpenResult::Ready;
}

SaveStore::OpenResult SaveStore::CheckPages(std::string& reason) {
  // Check every page once at start-up: the store is small, and a truncated file shows up here
  // rather than as a lost value later.
  sqlite3_stmt* st = nullptr;
  int code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (code == SQLITE_OK) code = sqlite3_step(st);
  const unsigned char* text = code == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
  // The text belongs to the statement and is gone after the finalize below, so it is copied here.
  std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
  if (code != SQLITE_ROW) reason = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  if (code != SQLITE_ROW) return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  // quick_check answers with the single row "ok" or with rows describing problems; the first row
  // is enough to decide and serves as the reason.
  if (verdict != "ok") {
    reason = "integrity check: " + verdict;
    return OpenResult::Damaged;
  }
  return OpenResult::Ready;
}

bool SaveStore::Writable(std::string& reason) const {
  // Creating a file is the only sure test: permission bits say nothing to root or on a read-only mount.
  const std::filesystem::path probe = dir / (".save-probe-" + std::to_string(::getpid()));
  // O_EXCL makes sure an existing file is not opened. A probe of the same name left by an earlier
  // process gives EEXIST, which is not taken as a refusal.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST) {
    reason = std::string("the data directory cannot be written: ") + std::strerror(errno);
    return false;
  }
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  }
  std::error_code ec;
  // A writable folder can still hold a write-protected file, so the file is asked separately. One
  // that does not exist yet passes, as it can be created.
  if (std::filesystem::exists(file, ec) && ::access(file.c_str(), W_OK) != 0) {
    reason = std::string("the file cannot be written: ") + std::strerror(errno);
    return false;
  }
  return true;
}

namespace {
// A file name as an SQLite URI path: the characters that would start a query or an escape are escaped.
std::string UriPath(const std::filesystem::path& p) {
  std::string out = "file:";
  for (char c : std::filesystem::absolute(p).string()) {
    // For example "/a?b" becomes "file:/a%3Fb"; left as it was, SQLite would open "/a" and read
    // "b" as a parameter. The percent sign is escaped too, or a name holding "%41" would turn into
    // "A".
    if (c == '?' || c == '#' || c == '%') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

// On success db is the copy in memory, with its statements ready. On failure db may still be the
// source connection, which the next LoadCopy or OpenInMemory closes.
SaveStore::OpenResult SaveStore::LoadCopy(const std::string& uri, std::string& reason) {
  CloseDb();
  int code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (code != SQLITE_OK) {
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // The checks run on the file before anything is copied. No schema is created here, so an empty
  // database fails them instead of being set up as a new store.
  OpenResult result = CheckSchema(reason);
  if (result == OpenResult::Ready) result = CheckPages(reason);
  if (result != OpenResult::Ready) return result;
  // The whole store is copied into memory: this run reads and writes the copy, the file stays as it is.
  sqlite3* copy = nullptr;
  if (sqlite3_open(":memory:", &copy) != SQLITE_OK) {
    reason = "no memory for a copy";
    sqlite3_close(copy);
    return OpenResult::Failed;
  }
  sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
  // A step of -1 copies all pages in one call and ends with SQLITE_DONE. When the backup cannot
  // start, its error is kept on the destination, so both code and reason are taken from copy.
  code = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
  sqlite3_backup_finish(backup);
  if (code != SQLITE_DONE) {
    reason = sqlite3_errmsg(copy);
    sqlite3_close(copy);
    return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  }
  // The source is closed once the backup has finished with it; from here on CloseDb is what
  // releases the copy.
  CloseDb();
  db = copy;
  if (!Prepare()) {
    reason = sqlite3_errmsg(db);
    return OpenResult::Failed;
  }
  return OpenResult::Ready;
}

// Ends in one of two states: readOnly with the saved values in memory and file still set, or an
// empty in-memory store with file cleared. persistent stays false in both.
void SaveStore::OpenReadOnly(const std::string& why) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    Report("'" + dir.string() + "': " + why + "; progress is not saved this run",
           {{"error", "read_only"}, {"path", dir.string()}, {"reason", why}});
    file.clear();
    OpenInMemory();
    return;
  }
  // A write-ahead log left by a run that stopped before closing holds committed values, so the file
  // is read through it when SQLite can; only without a log may it read the file as it lies.
  std::string reason;
  OpenResult result = LoadCopy(UriPath(file), reason);
  const std::filesystem::path wal = file.string() + "-wal";
  // An empty log holds no commits and counts as none. If its size cannot be read, file_size
  // returns its error value, which is not 0, so the log is assumed to matter.
  const bool noLog = !std::filesystem::exists(wal, ec) || std::filesystem::file_size(wal, ec) == 0;
  // The database stays marked as write-ahead after its log is gone, and opening it then needs side
  // files that an unwritable folder cannot take. immutable=1 makes SQLite read without them, and
  // would also skip a log, hence the noLog condition.
  if (result == OpenResult::Failed && noLog) {
    result = LoadCopy(UriPath(file) + "?immutable=1", reason);
  }
  // Damage is reported here without MoveAside, so a file in this state keeps its name.
  if (result != OpenResult::Ready) {
    Report("'" + file.string() + "' cannot be read (" + reason + ") and is left as it is (" + why +
               "); progress is not saved this run",
           {{"error", "read_only"}, {"path", file.string()}, {"reason", reason}});
    file.clear();
    OpenInMemory();
    return;
  }
  readOnly = true;
  Report("'" + file.string() + "': " + why + "; progress was loaded, but nothing will be saved this run",
         {{"error", "read_only"}, {"path", file.string()}, {"reason", why}});
}

bool SaveStore::CreateSchema(std::string& reason) {
  // BEGIN IMMEDIATE takes the write lock, so two copies starting together create the table once.
  if (!Exec(db, "BEGIN IMMEDIATE", reason)) return false;
  int64_t tables = 0;
  int code = 0;
  // Counted again under the lock: another copy may have created the table between the count in
  // OpenFile and this point.
  if (!QueryInt(db, "SELECT count(*) FROM sqlite_master", tables, reason, code)) {
    Exec(db, "ROLLBACK", reason);
    return false;
  }
  if (tables == 0) {
    // The two marks and the table are written in one transaction, so no other copy sees a table
    // without its marks. The value column has no type on purpose: SQLite then stores numbers as
    // bound, and 2.0 stays a float, which GetFloat requires.
    std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                      "; CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
    if (!Exec(db, sql.c_str(), reason)) {
      // The rollback gets its own string so that reason keeps the error that caused it.
      std::string ignored;
      Exec(db, "ROLLBACK", ignored);
      return false;
    }
  }
  if (!Exec(db, "COMMIT", reason)) return false;
  // A table made here needs no check; one that another copy made first does.
  return tables == 0 || CheckSchema(reason) == OpenResult::Ready;
}

// The cheap marks are read first, so a foreign database is named as such before its tables are
// looked at.
SaveStore::OpenResult SaveStore::CheckSchema(std::string& reason) {
  // Only a wrong shape counts as damage; a failed query (busy, out of memory) is not the file's fault.
  auto failed = [&](int code) { return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed; };
  int64_t appId = 0, version = 0, columns = 0;
  int code = 0;
  if (!QueryInt(db, "PRAGMA application_id", appId, reason, code)) return failed(code);
  if (appId != kApplicationId) {
    reason = "not a save store of this game";
    return OpenResult::Damaged;
  }
  if (!QueryInt(db, "PRAGMA user_version", version, reason, code)) return failed(code);
  if (version != kSchemaVersion) {
    reason = "unknown save store version " + std::to_string(version);
    return OpenResult::Damaged;
  }
  // Exactly the table this store writes: an extra NOT NULL column or a trigger would make every write
  // fail while the store counted as saved.
  int64_t expected = 0, others = 0;
  // The first count takes all columns, the second those that match in name, type and key role.
  // Both must be 3: an extra column gives 4 and 3, a renamed one 3 and 2, a missing table 0 and 0.
  // The third query counts everything besides the table and the index SQLite itself makes for a
  // text primary key; the underscores are escaped because LIKE takes them as wildcards.
  if (!QueryInt(db, "SELECT count(*) FROM pragma_table_info('entries')", columns, reason, code) ||
      !QueryInt(db,
                "SELECT count(*) FROM pragma_table_info('entries') WHERE "
                "(name='key' AND pk=1 AND \"notnull\"=1 AND upper(type)='TEXT') OR "
                "(name='type' AND pk=0 AND \"notnull\"=1 AND upper(type)='INTEGER') OR "
                "(name='value' AND pk=0 AND \"notnull\"=0 AND type='')",
                expected, reason, code) ||
      !QueryInt(db,
                "SELECT count(*) FROM sqlite_master WHERE NOT (type='table' AND name='entries') AND "
                "NOT (type='index' AND name LIKE 'sqlite\\_autoindex\\_entries\\_%' ESCAPE '\\')",
                others, reason, code)) {
    return failed(code);
  }
  if (columns != 3 || expected != 3) {
    reason = "the entries table is missing or has other columns";
    return OpenResult::Damaged;
  }
  if (others != 0) {
    reason = "the store holds tables, views or triggers of another program";
    return OpenResult::Damaged;
  }
  return OpenResult::Ready;
}

// Stops at the first failure and leaves the statements already prepared to CloseDb. A second write
// of a key replaces its type along with its value, so a key can change from int to string. No
// transaction is opened around these statements, so each one commits by itself.
bool SaveStore::Prepare() {
  return sqlite3_prepare_v2(db, "SELECT type, value FROM entries WHERE key = ?1", -1, &selectStmt, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db,
                            "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                            -1, &upsertStmt, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "DELETE FROM entries WHERE key = ?1", -1, &deleteStmt, nullptr) == SQLITE_OK;
}

// Builds the same schema as the file, so the rest of the class needs no special case. It does not
// touch file; callers that had set the path clear it themselves.
bool SaveStore::OpenInMemory() {
  CloseDb();
  persistent = false;
  readOnly = false;
  std::string reason;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK || !CreateSchema(reason) || !Prepare()) {
    // Without even an in-memory database every read gives its default and every write fails.
    Log::Error("save store", std::string("cannot start an in-memory store (") + (db ? sqlite3_errmsg(db) : "") + ")");
    CloseDb();
    return false;
  }
  return true;
}

// Expects the connection to be closed already. The target is in the same folder, so the rename
// stays on one file system and copies nothing.
bool SaveStore::MoveAside(std::string& error) {
  std::error_code ec;
  std::filesystem::path target;
  for (int n = 0; n < 1000; ++n) {
    // The first try has no suffix; if that name is taken, "-1", "-2" and so on follow, so two
    // damaged files within one second get different names.
    std::string name = "save.db.damaged-" + Timestamp() + (n ? "-" + std::to_string(n) : "");
    target = dir / name;
    if (!std::filesystem::exists(target, ec)) break;
  }
  std::filesystem::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // A log left beside the damaged file belongs to it; it must not be replayed into the new store.
  std::filesystem::path wal = file.string() + "-wal";
  // The log gets the moved file's new name plus "-wal", where SQLite looks for it, so values
  // committed to it can still be read together with that file. The "-shm" file is just an index of
  // the log that SQLite can rebuild.
  if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, target.string() + "-wal", ec);
  std::filesystem::remove(file.string() + "-shm", ec);
  std::filesystem::remove(file.string() + "-journal", ec);
  // Set only once the rename has worked; the constructor reads it without a check after a true
  // result.
  movedAside = target;
  return true;
}

void SaveStore::Fail(const std::string& what) {
  // SQLite's message is that of the latest call on the connection, so this must run before the
  // statement is reset.
  std::string message = what + " (" + (db ? sqlite3_errmsg(db) : "no database") + ")";
  // A failure that repeats with no other in between is reported once, so a full disk does not fill
  // the log with every Set.
  if (message == lastFailure) return;
  lastFailure = message;
  Report(message, {{"error", "io"}, {"path", file.string()}, {"reason", message}});
}

// The caller resets the statement, because it still has to read the value from the row. On a type
// mismatch row is set too, so the result, not row, says whether the value may be used.
bool SaveStore::Find(const std::string& key, Type type, sqlite3_stmt*& row) {
  if (!selectStmt) return false;
  sqlite3_bind_text(selectStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int code = sqlite3_step(selectStmt);
  // No row means the key is absent, which is an ordinary answer and is not reported.
  if (code == SQLITE_DONE) return false;
  if (code != SQLITE_ROW) {
    Fail("cannot read '" + key + "'");
    return false;
  }
  row = selectStmt;
  return sqlite3_column_int(selectStmt, 0) == static_cast<int>(type);
}

bool SaveStore::HasKey(const std::string& key) {
  if (!selectStmt) return false;
  StmtReset reset{selectStmt};
  sqlite3_bind_text(selectStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int code = sqlite3_step(selectStmt);
  if (code != SQLITE_ROW && code != SQLITE_DONE) Fail("cannot read '" + key + "'");
  // True for a value of whatever type, so a key can exist here while a getter of another type
  // gives its default.
  return code == SQLITE_ROW;
}

int32_t SaveStore::GetInt(const std::string& key, int32_t defaultValue) {
  StmtReset reset{selectStmt};
  sqlite3_stmt* row = nullptr;
  // The type column says what was written, the second test what the value really is; a row changed
  // by another program may disagree.
  if (!Find(key, Type::Int, row) || sqlite3_column_type(row, 1) != SQLITE_INTEGER) return defaultValue;
  int64_t v = sqlite3_column_int64(row, 1);
  // A number outside the range gives the default: 3000000000 would otherwise wrap to -1294967296.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return defaultValue;
  return static_cast<int32_t>(v);
}

float SaveStore::GetFloat(const std::string& key, float defaultValue) {
  StmtReset reset{selectStmt};
  sqlite3_stmt* row = nullptr;
  if (!Find(key, Type::Float, row)) return defaultValue;
  // SQLite keeps no NaN: it stores NULL, which reads back as NaN here.
  int t = sqlite3_column_type(row, 1);
  if (t == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  if (t != SQLITE_FLOAT) return defaultValue;
  // The float was widened to a double when stored, so narrowing it back gives the same value.
  return static_cast<float>(sqlite3_column_double(row, 1));
}

std::string SaveStore::GetString(const std::string& key, const std::string& defaultValue) {
  StmtReset reset{selectStmt};
  sqlite3_stmt* row = nullptr;
  if (!Find(key, Type::String, row) || sqlite3_column_type(row, 1) != SQLITE_BLOB) return defaultValue;
  const char* data = static_cast<const char*>(sqlite3_column_blob(row, 1));
  int size = sqlite3_column_bytes(row, 1);
  // SQLite returns a null pointer for a blob of zero bytes, so null here means a saved empty
  // string, not a missing one. The string is copied before reset runs, after which the pointer is
  // no longer valid.
  return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

bool SaveStore::GetBool(const std::string& key, bool defaultValue) {
  StmtReset reset{selectStmt};
  sqlite3_stmt* row = nullptr;
  if (!Find(key, Type::Bool, row) || sqlite3_column_type(row, 1) != SQLITE_INTEGER) return defaultValue;
  return sqlite3_column_int64(row, 1) != 0;
}

bool SaveStore::Upsert(const std::string& key, Type type) {
  // Declared before the length check, so that an early return also clears the value the caller has
  // bound.
  StmtReset reset{upsertStmt};
  if (key.size() > kMaxBytes) {
    Fail("a key is too long (" + std::to_string(key.size()) + " bytes)");
    return false;
  }
  sqlite3_bind_text(upsertStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsertStmt, 2, static_cast<int>(type));
  // The statement is its own transaction, so SQLITE_DONE means the commit has happened as well.
  if (sqlite3_step(upsertStmt) != SQLITE_DONE) {
    Fail("cannot write '" + key + "'");
    return false;
  }
  return true;
}

bool SaveStore::SetInt(const std::string& key, int32_t value) {
  if (!upsertStmt) return false;
  // The value is bound before Upsert, whose reset on the way out clears it; binding after the call
  // would lose it.
  sqlite3_bind_int64(upsertStmt, 3, value);
  return Upsert(key, Type::Int);
}

bool SaveStore::SetFloat(const std::string& key, float value) {
  if (!upsertStmt) return false;
  // NaN is stored as an explicit null, which GetFloat turns back into NaN; the type column still
  // marks the entry as a float.
  if (std::isnan(value)) sqlite3_bind_null(upsertStmt, 3);
  else sqlite3_bind_double(upsertStmt, 3, value);
  return Upsert(key, Type::Float);
}

bool SaveStore::SetString(const std::string& key, const std::string& value) {
  if (!upsertStmt) return false;
  // Checked before the size is narrowed to int below, and before anything is bound, so this return
  // leaves nothing to clear.
  if (value.size() > kMaxBytes) {
    Fail("the value for '" + key + "' is too long (" + std::to_string(value.size()) + " bytes)");
    return false;
  }
  // A blob keeps every byte as written, whatever the encoding.
  sqlite3_bind_blob(upsertStmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return Upsert(key, Type::String);
}

bool SaveStore::SetBool(const std::string& key, bool value) {
  if (!upsertStmt) return false;
  sqlite3_bind_int(upsertStmt, 3, value ? 1 : 0);
  return Upsert(key, Type::Bool);
}

bool SaveStore::DeleteKey(const std::string& key) {
  if (!deleteStmt) return false;
  StmtReset reset{deleteStmt};
  sqlite3_bind_text(deleteStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // Deleting a key that does not exist also ends with SQLITE_DONE, so the result is true: it says
  // the key is absent now, not that it was there.
  if (sqlite3_step(deleteStmt) != SQLITE_DONE) {
    Fail("cannot delete '" + key + "'");
    return false;
  }
  return true;
}

}  // namespace cw
