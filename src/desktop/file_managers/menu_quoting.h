#pragma once
#include <string>

// Quoting a program path (or any one argument) into the command of a
// folder-menu entry, by the rules of the file that holds it, so that none of
// its characters can end the argument, start another one, expand anything or
// be taken for a field code.

// Well-formed UTF-8 (the only text a desktop file or an XML file holds)
// without control characters, which such files cannot carry as they are; a
// line break would even end the line and start one of its own.
bool IsPlainUtf8(const char* text);

// One argument of an Exec key by the Desktop Entry rules, which read it in
// three steps: as a string value ("\\" stands for one backslash), then split
// by its quoting rules (in double quotes, '"', '`', '$' and '\' are escaped
// with a backslash), then its field codes expanded ("%%" stands for one '%').
// Written for those steps in reverse order, always in quotes. False for text
// that is not plain UTF-8.
bool DesktopExecArgument(const char* argument, std::string* quoted);

// One word for a POSIX shell (and GLib's parser of command lines, which
// follows its quoting): in single quotes, each ' written as '\''. Any byte
// but the zero byte stands in single quotes as it is.
std::string ShellWord(const char* argument);
