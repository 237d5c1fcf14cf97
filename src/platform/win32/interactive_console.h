#pragma once

// Whether a person sits at this program's console: standard input and
// standard output are both the console window. A script, a scheduled task or
// a redirected stream has no one to press a key or click a box.
bool AtInteractiveConsole();
