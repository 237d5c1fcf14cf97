#pragma once
#include <cstddef>
#include <string>

// Windows paths as text (UTF-8), worked out without asking the system, so
// that the Windows rules are checked by the tests on any platform. The
// Windows file system (file_system_win32.cc) builds on these.
//
// Forms: "C:\x" (a drive), "\\server\share\x" (a network share),
// "\\?\C:\x" and "\\?\UNC\server\share\x" (names taken literally by the
// system), "\\.\C:\x" (the device namespace).

// 4 when path starts with "\\?\" or "\\.\", else 0.
size_t WindowsNamespacePrefixLength(const char* path);

// How many leading bytes name the drive, with the separator after it when
// there is one: "C:\" and "\\?\C:\" and "\\server\share\" and
// "\\?\UNC\server\share\". 0 when there is no drive (a relative path, or
// one rooted at the current drive as "\x").
size_t WindowsDrivePrefixLength(const char* path);

// Whether path names a drive and nothing more, without a trailing
// separator: "C:", "\\?\C:", "\\server\share", "\\?\UNC\server\share".
bool IsWindowsDriveText(const char* path);

// The full path of path, as text: a relative path against currentFolder, a
// path rooted at "\" on currentFolder's drive, "C:" alone as the root of
// drive C (the program's name for a whole drive); "/" as "\", repeated
// separators as one, "." and ".." resolved. Each name stays exactly as
// written: GetFullPathNameW would drop a trailing dot or space ("Dot.")
// and turn a device name ("aux.wv") into the device. A path in the "\\?\"
// form is taken as it is. A drive root keeps its separator ("C:\").
// A path relative to another drive's current folder ("D:x" while the
// current folder lies on C:) starts at driveFolder, that drive's own current
// folder (the "=D:" variable), or at the drive's top without one, as
// GetFullPathNameW does for that form. False for a path that needs
// currentFolder when there is none, and for "\\", "//" and "\\server",
// which name no share.
bool WindowsFullPathAsText(const char* currentFolder, const char* path, std::string* full,
                           const char* driveFolder = nullptr);

// The drive letter of a path relative to a drive's current folder ("D:x",
// "D:..\x"); '\0' for every other form.
char DriveRelativeLetter(const char* path);

// Where the last part of a path begins, the one part a pattern may stand
// in: after the last separator, and never inside a namespace prefix ("\\?\")
// nor a drive letter ("D:*.wv" is "*.wv" in drive D's own current folder).
size_t WindowsLastPartStart(const char* path);

// The "\\?\" form of a full path (WindowsFullPathAsText), which names the
// file on disk and never a device, whatever the name: "C:\x" becomes
// "\\?\C:\x", "\\server\share\x" becomes "\\?\UNC\server\share\x", "\\.\x"
// becomes "\\?\x". A drive keeps (or gains) its separator.
std::string WindowsExtendedForm(const std::string& fullPath);
