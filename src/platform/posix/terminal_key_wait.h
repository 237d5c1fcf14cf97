#pragma once

// The closing key wait on the terminal of standard input. It discards what
// was typed before it (the terminal's input queue), puts the
// terminal into raw input (no echo, no line editing), takes the first key
// with the rest of its sequence (an arrow key sends several bytes) so that
// the shell does not receive it, and gives the terminal its settings back.
// Whatever another program does to the terminal meanwhile (a pager that
// leaves it in line mode, a shell after Ctrl+Z and fg), raw input is set
// again within 10 ms, and the wait never blocks in a read. Returns at once
// when standard input is no terminal, and when the terminal goes away.
void WaitForKeyOnTerminal();

// Gives the terminal the settings it had before the wait, if the wait has
// changed them. Async-signal-safe: the interruption handler calls it.
void RestoreTerminalAfterWait();
