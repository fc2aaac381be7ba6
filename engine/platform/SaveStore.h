// The save store: typed values (32-bit int, 32-bit float, string, bool) under case-sensitive string
// keys, kept in an SQLite database, save.db, in the data directory.
//
// Every Set commits before it returns (a crash or power cut never leaves half a value), and two copies
// of the game may share one data directory. A save.db that is not a readable store is moved aside,
// reported once with both paths and replaced by an empty store; a data directory that cannot be
// created is reported and the store keeps this run's values in memory only. A save.db in a folder
// that cannot be written (a read-only medium, say) is loaded into memory: progress is there, the
// message says it will not be saved, and the file is left untouched. The file must hold exactly the
// entries table this store writes; any other shape is damage. A value read with another
// type than it was written with counts as absent.
//
// Called from the game's frame-loop thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace cw {

class SaveStore {
 public:
  // Opens (or creates) save.db in `dataDir` and makes it the store Instance() returns. A reference
  // from an earlier Open or Instance() is invalid afterwards.
  static SaveStore& Open(const std::filesystem::path& dataDir);
  // The opened store; before any Open, a store in memory (nothing saved, reported once).
  static SaveStore& Instance();
  // Closes the instance (the next Instance() or Open starts afresh).
  static void Close();

  explicit SaveStore(const std::filesystem::path& dataDir);
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  bool HasKey(const std::string& key);
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  float GetFloat(const std::string& key, float defaultValue = 0.0f);
  std::string GetString(const std::string& key, const std::string& defaultValue = "");
  bool GetBool(const std::string& key, bool defaultValue = false);
  // Each returns true once the value is committed.
  bool SetInt(const std::string& key, int32_t value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  bool SetBool(const std::string& key, bool value);
  bool DeleteKey(const std::string& key);

  // False when this run's values are kept in memory only.
  bool IsPersistent() const { return persistent; }
  // True when the saved values were loaded from a file that cannot be written: this run plays on from
  // them, in memory, and the file is left as it was.
  bool IsReadOnly() const { return readOnly; }
  // The database file (empty when in memory).
  const std::filesystem::path& FilePath() const { return file; }
  // Where a damaged file was moved by this Open, if it was.
  const std::optional<std::filesystem::path>& MovedAside() const { return movedAside; }

 private:
  enum class Type : int { Int = 0, Float = 1, String = 2, Bool = 3 };
  enum class OpenResult { Ready, Damaged, Failed };

  OpenResult OpenFile(std::string& reason);
  bool OpenInMemory();
  bool CreateSchema(std::string& reason);
  OpenResult CheckSchema(std::string& reason);
  OpenResult CheckPages(std::string& reason);
  bool Writable(std::string& reason) const;
  void OpenReadOnly(const std::string& why);
  // Opens the file read-only at `uri`, checks it and copies it into a database in memory.
  OpenResult LoadCopy(const std::string& uri, std::string& reason);
  bool Prepare();
  void CloseDb();
  bool MoveAside(std::string& error);

  // Reads the stored value of `key` if it has type `type`; the statement is left on its row.
  bool Find(const std::string& key, Type type, sqlite3_stmt*& row);
  // Stores `key` with `type`; the caller has bound the value as parameter 3 of the upsert statement.
  bool Upsert(const std::string& key, Type type);
  void Fail(const std::string& what);

  std::filesystem::path dir, file;
  std::optional<std::filesystem::path> movedAside;
  sqlite3* db = nullptr;
  sqlite3_stmt* selectStmt = nullptr;
  sqlite3_stmt* upsertStmt = nullptr;
  sqlite3_stmt* deleteStmt = nullptr;
  bool persistent = false;
  bool readOnly = false;
  std::string lastFailure;  // each different failure is reported once
};

}  // namespace cw
