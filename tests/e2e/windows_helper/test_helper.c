/* A small Windows program of the tests' own, run under Wine beside
 * sonaudit.exe:
 *
 *   test_helper hold PATH MARKER
 *     opens PATH without sharing it with anyone, then creates the file
 *     MARKER to say so, and keeps PATH open until the test ends the helper
 *     (as another program holding a file would);
 *   test_helper code-page CODEPAGE PROGRAM [ARGUMENT...]
 *     sets the console's output code page, runs PROGRAM in that console and
 *     prints the output code page it found afterwards ("after <number>"),
 *     or "no console" where there is none to ask;
 *   test_helper short-name PATH
 *     prints the short (8.3) form of PATH that the system gives. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static int Hold(const wchar_t* path, const wchar_t* marker) {
  HANDLE file = CreateFileW(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "cannot open: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  HANDLE said = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (said == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(said);
  for (;;) Sleep(1000);
}

/* The rest of the helper's own command line after its first n arguments,
 * quoted as it came. */
static const wchar_t* ArgumentsAfter(const wchar_t* line, int n) {
  for (int i = 0; i < n; ++i) {
    while (*line == L' ' || *line == L'\t') ++line;
    int quoted = 0;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

static int RunWithCodePage(UINT codePage) {
  /* Started with its output in pipes, the helper has no console yet: it
   * makes one (hidden under Wine without a display), which the program it
   * starts shares. */
  if (!SetConsoleOutputCP(codePage) && !(AllocConsole() && SetConsoleOutputCP(codePage))) {
    printf("no console\n");
    return 0;
  }
  wchar_t* command = _wcsdup(ArgumentsAfter(GetCommandLineW(), 3));
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    printf("cannot start: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  printf("after %u\n", GetConsoleOutputCP());
  return 0;
}

static int ShortName(const wchar_t* path) {
  wchar_t shortPath[32768];
  const DWORD length = GetShortPathNameW(path, shortPath, 32768);
  if (length == 0 || length >= 32768) {
    fprintf(stderr, "no short name: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  printf("%ls\n", shortPath);
  return 0;
}

int main(void) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments != NULL && count == 4 && wcscmp(arguments[1], L"hold") == 0) return Hold(arguments[2], arguments[3]);
  if (arguments != NULL && count >= 4 && wcscmp(arguments[1], L"code-page") == 0)
    return RunWithCodePage((UINT)wcstoul(arguments[2], NULL, 10));
  if (arguments != NULL && count == 3 && wcscmp(arguments[1], L"short-name") == 0) return ShortName(arguments[2]);
  fprintf(stderr, "usage: test_helper hold PATH MARKER | code-page CODEPAGE PROGRAM [ARGUMENT...] | short-name PATH\n");
  return 2;
}
