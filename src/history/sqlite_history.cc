#include "history/sqlite_history.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/history_place.h"
#include "platform/path_style.h"

namespace {

// Another run writing a record holds the lock for a moment; a run that
// waits this long for it has met something else (a stuck process).
constexpr int kBusyWaitMs = 10 * 60 * 1000;

// Switching a new file to WAL, and the transaction that makes its tables,
// may meet another run doing the same at that moment; SQLite answers busy
// there at once (its busy handler is not called where waiting could
// deadlock), so the step is taken again until it gets the lock or the wait
// runs out.
template <typename Step>
int WhileBusy(Step step) {
  int code = step();
  for (int waited = 0; ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) && waited < kBusyWaitMs;
       waited += 10) {
    sqlite3_sleep(10);
    code = step();
  }
  return code;
}

// One record a file, keyed by its path: one b-tree (WITHOUT ROWID), so that
// a verdict's commit writes as few pages as it can.
const char kTables[] =
    "CREATE TABLE IF NOT EXISTS checks ("
    " path TEXT PRIMARY KEY NOT NULL,"
    " stamp_known INTEGER NOT NULL,"
    " device INTEGER NOT NULL,"
    " inode INTEGER NOT NULL,"
    " size INTEGER NOT NULL,"
    " modified_ns INTEGER NOT NULL,"
    " checked_at INTEGER NOT NULL,"
    " result TEXT NOT NULL CHECK (result IN ('ok', 'bad')),"
    " reasons TEXT NOT NULL,"
    " first_bad_at INTEGER NOT NULL,"
    " last_passed_at INTEGER NOT NULL,"
    " audio_md5 TEXT NOT NULL,"
    " kind TEXT NOT NULL) WITHOUT ROWID;";

const char kFind[] =
    "SELECT stamp_known, device, inode, size, modified_ns, checked_at, result, reasons, first_bad_at,"
    " last_passed_at, audio_md5, kind FROM checks WHERE path = ?1";
const char kStore[] =
    "INSERT OR REPLACE INTO checks (path, stamp_known, device, inode, size, modified_ns, checked_at, result,"
    " reasons, first_bad_at, last_passed_at, audio_md5, kind)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";

std::string TextColumn(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

// Why a file was refused, from what SQLite said of it.
std::string RefusalOf(int code, const std::string& message, int systemCode) {
  switch (code & 0xff) {
    case SQLITE_NOTADB: return "it is not a history (" + message + ")";
    case SQLITE_CORRUPT: return "it is damaged (" + message + ")";
    case SQLITE_READONLY: return "it cannot be written (" + message + ")";
    default: break;
  }
  if (systemCode != 0) return SystemErrorText(systemCode) + " (" + message + ")";
  return message;
}

}  // namespace

std::unique_ptr<SqliteHistory> SqliteHistory::Open(const std::string& path, std::string* refusal) {
  const std::string network = NetworkFileSystemOf(path.c_str());
  if (!network.empty()) {
    *refusal = "it lies on " + std::string(network[0] == 'a' ? "" : "a network file system, ") + network +
               ", where SQLite's locks cannot be trusted and two runs at once could damage it; keep the history "
               "on a local disk (the default place, or --history=FILE)";
    return nullptr;
  }
  const bool existed = ReadFileStamp(path.c_str()).known;
  const size_t separator = path.find_last_of(kPathSeparators);
  if (!existed && separator != std::string::npos && separator != 0) {
    std::string failure;
    if (!MakeFolders(path.substr(0, separator), &failure)) {
      *refusal = failure;
      return nullptr;
    }
  }
  // An existing file is opened as it is: never made anew, never replaced.
  sqlite3* database = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (existed ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  const int opened = sqlite3_open_v2(path.c_str(), &database, flags, nullptr);
  if (opened != SQLITE_OK) {
    *refusal = RefusalOf(opened, database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(opened),
                         database != nullptr ? sqlite3_system_errno(database) : 0);
    sqlite3_close(database);
    return nullptr;
  }
  std::unique_ptr<SqliteHistory> history(new SqliteHistory(path, database));
  sqlite3_busy_timeout(database, kBusyWaitMs);
  if (!history->Prepare(refusal)) return nullptr;
  return history;
}

SqliteHistory::~SqliteHistory() {
  sqlite3_finalize(find_);
  sqlite3_finalize(store_);
  sqlite3_close(database_);
}

std::string SqliteHistory::Message() const {
  const int systemCode = sqlite3_system_errno(database_);
  return RefusalOf(sqlite3_extended_errcode(database_), sqlite3_errmsg(database_), systemCode);
}

// One statement, so that the three are read from one state of the file,
// never half of another run's making of it.
bool SqliteHistory::ReadVersion(int* applicationId, int* version, int* tables, std::string* refusal) {
  sqlite3_stmt* statement = nullptr;
  int step = sqlite3_prepare_v2(database_,
                                "SELECT (SELECT application_id FROM pragma_application_id),"
                                " (SELECT user_version FROM pragma_user_version),"
                                " (SELECT count(*) FROM sqlite_master)",
                                -1, &statement, nullptr);
  if (step == SQLITE_OK) step = sqlite3_step(statement);
  if (step == SQLITE_ROW) {
    *applicationId = sqlite3_column_int(statement, 0);
    *version = sqlite3_column_int(statement, 1);
    *tables = sqlite3_column_int(statement, 2);
  } else {
    *refusal = Message();
  }
  sqlite3_finalize(statement);
  return step == SQLITE_ROW;
}

// Nothing is written before the file is known to be a history of a version
// this program reads (or an empty file): another program's database, a
// damaged one or a later version's stays as it was.
bool SqliteHistory::Prepare(std::string* refusal) {
  int applicationId = 0;
  int version = 0;
  int tables = 0;
  if (!ReadVersion(&applicationId, &version, &tables, refusal)) return false;
  const bool empty = tables == 0 && applicationId == 0 && version == 0;
  if (!empty && applicationId != kApplicationId) {
    *refusal = "it is not a history (a database of another program's)";
    return false;
  }
  if (version > kSchemaVersion) {
    *refusal = "it was written by a later Sonaudit (history version " + std::to_string(version) +
               "; this one reads up to " + std::to_string(kSchemaVersion) + ")";
    return false;
  }
  if (!empty) {
    sqlite3_stmt* check = nullptr;
    int step = sqlite3_prepare_v2(database_, "PRAGMA quick_check", -1, &check, nullptr);
    if (step == SQLITE_OK) step = sqlite3_step(check);
    const std::string verdict = step == SQLITE_ROW ? TextColumn(check, 0) : Message();
    sqlite3_finalize(check);
    if (verdict != "ok") {
      *refusal = verdict.rfind("it is", 0) == 0 ? verdict : "it is damaged (" + verdict + ")";
      return false;
    }
  }
  if (sqlite3_db_readonly(database_, "main") == 1) {
    *refusal = "it cannot be written (read-only)";
    return false;
  }
  std::string mode;
  const int step = WhileBusy([this, &mode] {
    sqlite3_stmt* journal = nullptr;
    int code = sqlite3_prepare_v2(database_, "PRAGMA journal_mode=WAL", -1, &journal, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(journal);
    if (code == SQLITE_ROW) mode = TextColumn(journal, 0);
    sqlite3_finalize(journal);
    return code;
  });
  if (mode != "wal") {
    *refusal = step == SQLITE_ROW ? "its folder does not let it keep a write-ahead log" : Message();
    return false;
  }
  const std::string setUp = std::string("PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE; ") + kTables +
                            "PRAGMA application_id=" + std::to_string(kApplicationId) +
                            "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
  // A file of an older version keeps its version until a later Sonaudit
  // knows how to bring it up to date; version 1 is the first.
  std::string failure;
  const int madeUp = WhileBusy([this, &setUp, &failure] {
    const int code = sqlite3_exec(database_, setUp.c_str(), nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return code;
    failure = Message();
    if (!sqlite3_get_autocommit(database_)) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    return code;
  });
  if (madeUp != SQLITE_OK) {
    *refusal = failure;
    return false;
  }
  if (sqlite3_prepare_v2(database_, kFind, -1, &find_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(database_, kStore, -1, &store_, nullptr) != SQLITE_OK) {
    *refusal = Message();
    return false;
  }
  return true;
}

bool SqliteHistory::Find(const std::string& path, CheckRecord* record) {
  failure_.clear();
  sqlite3_reset(find_);
  sqlite3_bind_text(find_, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(find_);
  if (step == SQLITE_ROW) {
    record->path = path;
    record->stampKnown = sqlite3_column_int(find_, 0) != 0;
    record->device = static_cast<uint64_t>(sqlite3_column_int64(find_, 1));
    record->inode = static_cast<uint64_t>(sqlite3_column_int64(find_, 2));
    record->size = static_cast<uint64_t>(sqlite3_column_int64(find_, 3));
    record->modifiedNs = sqlite3_column_int64(find_, 4);
    record->checkedAt = sqlite3_column_int64(find_, 5);
    record->passed = TextColumn(find_, 6) == "ok";
    record->reasons = TextColumn(find_, 7);
    record->firstBadAt = sqlite3_column_int64(find_, 8);
    record->lastPassedAt = sqlite3_column_int64(find_, 9);
    record->audioMd5 = TextColumn(find_, 10);
    record->kind = TextColumn(find_, 11);
  } else if (step != SQLITE_DONE) {
    failure_ = Message();
  }
  sqlite3_reset(find_);
  return step == SQLITE_ROW;
}

bool SqliteHistory::Store(const CheckRecord& record) {
  failure_.clear();
  sqlite3_reset(store_);
  sqlite3_bind_text(store_, 1, record.path.c_str(), static_cast<int>(record.path.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(store_, 2, record.stampKnown ? 1 : 0);
  sqlite3_bind_int64(store_, 3, static_cast<sqlite3_int64>(record.device));
  sqlite3_bind_int64(store_, 4, static_cast<sqlite3_int64>(record.inode));
  sqlite3_bind_int64(store_, 5, static_cast<sqlite3_int64>(record.size));
  sqlite3_bind_int64(store_, 6, record.modifiedNs);
  sqlite3_bind_int64(store_, 7, record.checkedAt);
  sqlite3_bind_text(store_, 8, record.passed ? "ok" : "bad", -1, SQLITE_STATIC);
  sqlite3_bind_text(store_, 9, record.reasons.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(store_, 10, record.firstBadAt);
  sqlite3_bind_int64(store_, 11, record.lastPassedAt);
  sqlite3_bind_text(store_, 12, record.audioMd5.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(store_, 13, record.kind.c_str(), -1, SQLITE_TRANSIENT);
  int step = sqlite3_step(store_);
  sqlite3_reset(store_);
  if (step == SQLITE_DONE && exchanging_) {
    step = WhileBusy([this] { return sqlite3_exec(database_, "COMMIT", nullptr, nullptr, nullptr); });
    if (step == SQLITE_OK) step = SQLITE_DONE;
  }
  if (step != SQLITE_DONE) failure_ = Message();
  if (exchanging_ && !sqlite3_get_autocommit(database_)) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
  exchanging_ = false;
  return step == SQLITE_DONE;
}

bool SqliteHistory::BeginExchange() {
  failure_.clear();
  // The write lock at once: a transaction that read first and wrote later
  // could meet another run's write between, and fail rather than wait.
  if (WhileBusy([this] { return sqlite3_exec(database_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }) != SQLITE_OK) {
    failure_ = Message();
    return false;
  }
  exchanging_ = true;
  return true;
}

void SqliteHistory::AbandonExchange() {
  if (exchanging_ && !sqlite3_get_autocommit(database_)) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
  exchanging_ = false;
}
