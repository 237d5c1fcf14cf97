#pragma once

// Tells the user something about the desktop, and waits for them where the
// desktop does. On Windows a modal message box at an interactive console,
// else (a script, a scheduled task) the title and text on standard error; on
// Linux standard error.
void ShowDesktopNotice(const char* title, const char* text);
