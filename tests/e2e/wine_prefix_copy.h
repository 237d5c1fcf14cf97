#ifndef SONAUDIT_TESTS_E2E_WINE_PREFIX_COPY_H
#define SONAUDIT_TESTS_E2E_WINE_PREFIX_COPY_H

#include <string>

// A copy of the Wine prefix `from` at `to` for one test: its folders are
// hard links, made in an instant; its top-level files, the registry among
// them, are copies, since Wine's server writes a registry file that has
// other links in place. Empty when done, otherwise why not.
std::string CopyWinePrefix(const std::string& from, const std::string& to);

// While one lives, every run that the program runner makes in the Windows
// build's prefix (RunProgram, RunInWinePrefix, PathForProgram,
// ForProgramUnderTest) is made in a copy of it with a registry and a Wine
// server of its own, stopped at the end. For tests that change what every
// other run reads: each start of the program registers the folder menu in
// the registry, so tests running beside one that changes that key would
// overwrite it under its feet.
class PrivateWinePrefix {
 public:
  explicit PrivateWinePrefix(const std::string& path);
  ~PrivateWinePrefix();
  PrivateWinePrefix(const PrivateWinePrefix&) = delete;
  PrivateWinePrefix& operator=(const PrivateWinePrefix&) = delete;

 private:
  std::string path_;
};

#endif
