#pragma once
#include <string>

#include "history/check_record.h"

// The store of a history of checks: the latest record of each file by its
// path. The program's store is a SQLite file (SqliteHistory); every test
// that needs one uses a real file too.
class CheckHistory {
 public:
  virtual ~CheckHistory() = default;
  // The record of path; false when it was never checked, or the store
  // could not be read (Failure says why).
  virtual bool Find(const std::string& path, CheckRecord* record) = 0;
  // Stores a record over the path's earlier one, committed before it
  // returns; false with the reason in Failure when it could not be.
  virtual bool Store(const CheckRecord& record) = 0;
  // Around a Find and the Store that follows it: one transaction, so that
  // another run's record of the same file cannot fall between the two, and
  // the store's locks are taken once. False (Failure says why) when it
  // cannot begin; Store then commits it, and Abandon ends it without.
  virtual bool BeginExchange() = 0;
  virtual void AbandonExchange() = 0;
  // Why the last Find or Store failed; empty when neither did.
  virtual std::string Failure() const = 0;
  // Where the store is, as the user names it.
  virtual const std::string& Place() const = 0;
};
