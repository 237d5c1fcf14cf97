#include "check/file_checks.h"

#include <vector>

void FileChecks::Abandon(std::unique_ptr<FileChecks> checks) {
  checks->StopWithoutWaiting();
  // Never freed, and held where a leak checker sees them held.
  static std::vector<std::unique_ptr<FileChecks>>* const kept = new std::vector<std::unique_ptr<FileChecks>>;
  kept->push_back(std::move(checks));
}
