#pragma once
#include <memory>
#include <string>

#include "history/check_history.h"

struct sqlite3;
struct sqlite3_stmt;

// The history as a SQLite file. Opened in WAL mode with synchronous=NORMAL:
// each record is committed on its own, so that a killed run keeps every
// verdict it showed and a power loss may lose the last few, never the file.
// Two runs on one file take turns at its lock (busy waits, not errors).
class SqliteHistory : public CheckHistory {
 public:
  // The version of the tables this program writes; it reads every version
  // up to it, and refuses a file of a later one.
  static constexpr int kSchemaVersion = 1;
  // Marks the file as a Sonaudit history (SQLite's application_id): "Sona".
  static constexpr int kApplicationId = 0x536f6e61;

  // Opens the history at path, made if it is not there (with its folder).
  // nullptr, with the reason in *refusal, for a file that cannot be opened
  // or written, is no history, is damaged, or was made by a later version,
  // and for one on a network file system; such a file is left as it was.
  static std::unique_ptr<SqliteHistory> Open(const std::string& path, std::string* refusal);

  ~SqliteHistory() override;

  bool Find(const std::string& path, CheckRecord* record) override;
  bool Store(const CheckRecord& record) override;
  bool BeginExchange() override;
  void AbandonExchange() override;
  std::string Failure() const override { return failure_; }
  const std::string& Place() const override { return path_; }

 private:
  SqliteHistory(const std::string& path, sqlite3* database) : path_(path), database_(database) {}
  // Checks what the file holds and makes the tables of a new one; false
  // with the reason in *refusal.
  bool Prepare(std::string* refusal);
  bool ReadVersion(int* applicationId, int* version, int* tables, std::string* refusal);
  std::string Message() const;

  std::string path_;
  sqlite3* database_;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* store_ = nullptr;
  std::string failure_;
  bool exchanging_ = false;
};
