#pragma once
#include <string>

// A drive letter or a network share of one test's own in the Wine prefix of
// the Windows build under test, leading to a folder of this machine: the
// link dosdevices/x: for a drive, dosdevices/unc/SERVER/SHARE for a share.
// The letter is the first free one from Y down to N (tests that run beside
// this one get others; when all twelve are taken, it waits for one), the
// server's name holds the test process's id. Both are removed when the
// object goes, also when the test fails.
class WineMapping {
 public:
  enum class Kind { Drive, Share };
  WineMapping(Kind kind, const std::string& hostFolder);
  ~WineMapping();
  WineMapping(const WineMapping&) = delete;
  WineMapping& operator=(const WineMapping&) = delete;

  // Empty when the mapping is in place.
  const std::string& Error() const { return error_; }
  // What the program calls the folder: "Y:" or "\\sonaudit1234\music".
  const std::string& Name() const { return name_; }

 private:
  bool TakeDriveLetter(const std::string& devices);

  int letterLock_ = -1;  // held while the letter is this test's
  std::string link_;
  std::string serverFolder_;  // the share's server folder, removed with it
  std::string name_;
  std::string error_;
};
