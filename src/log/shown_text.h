#pragma once
#include <string>

// A name or path as the console and the report show it: valid UTF-8 on one
// line that cannot move the cursor or command the terminal, so that a file
// name can never forge a report line or a terminal sequence. A control
// character (U+0000-U+001F, U+007F) is escaped as \t, \n, \r or \x1b; a
// character that other readers take as a line end, a terminal command or a
// turn of the writing direction (U+0080-U+009F, U+2028, U+2029, the
// bidirectional controls) as \u0085 or \u202e; a byte that is not part of
// valid UTF-8 as \xE9; and where the backslash is no path separator (Linux)
// a backslash as \\, so that each escape reads one way.
std::string ShownText(const char* text);
