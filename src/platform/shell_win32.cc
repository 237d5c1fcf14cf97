#include "platform/shell.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace {

class Win32Shell : public Shell {
 public:
  // The result of ShellExecuteW is not consulted: a report that cannot be
  // shown stays on disk where the run left it.
  bool OpenDocument(const char* path) override {
    ShellExecuteW(nullptr, L"open", WideFromUtf8(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
  }
};

}  // namespace

Shell& SystemShell() {
  static Win32Shell shell;
  return shell;
}
