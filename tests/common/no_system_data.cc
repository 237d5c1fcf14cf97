// Linked into the test programs that reach the real folder-menu entries:
// before any test starts, the system's data folders are a folder that does
// not exist, so that a package installed on the machine (its entries below
// /usr/share) changes no result. A test that wants entries for every user
// sets XDG_DATA_DIRS to a folder of its own.
#include <stdlib.h>

namespace {

const bool kSystemDataHidden = ::setenv("XDG_DATA_DIRS", "/nonexistent/sonaudit-tests/system-data", 1) == 0;

}  // namespace
