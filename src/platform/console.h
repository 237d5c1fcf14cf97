#pragma once
#include <cstddef>

// The console the run log goes to. One real implementation per platform and
// a recording fake for the tests.
class Console {
 public:
  virtual ~Console() = default;

  // Ordinary text, in the colour last set.
  virtual void Write(const char* text, size_t length) = 0;

  // A message on standard error, without colour: what a caller's script
  // reads apart from the log (a refused command line).
  virtual void WriteError(const char* text, size_t length) = 0;

  // Sends everything written so far to the device, then applies a console
  // text attribute (3, 4, 6, 7, 10, 11, 12 or 15) to what follows. Where the
  // output is not a console or terminal the colour is simply not applied.
  virtual void SetTextAttribute(int attribute) = 0;

  // Makes everything written so far reach the device.
  virtual void Flush() = 0;

  // The window around the log: output code page, title and icon (Windows);
  // the title of a terminal, and its echo off while the run lasts where a
  // key can come (Linux).
  virtual void PrepareWindow(const char* title, int iconResource) = 0;

  // Gives the window back what PrepareWindow changed that outlives the run:
  // the terminal's own title and its echo (Linux). Called at every end of a run.
  virtual void RestoreWindow() = 0;
  // The window's or terminal's title from now on, where PrepareWindow set
  // one (on Linux only at a terminal that takes colours).
  virtual void SetTitle(const char* title) = 0;

  // Chooses the alarm SoundAlarm sounds by the system it runs on (Windows
  // 9x or the NT family); nothing to choose on Linux.
  virtual void ChooseAlarm() = 0;

  // The alarm after a failure: speaker beeps on Windows, the terminal's
  // bell on Linux, never into the log itself.
  virtual void SoundAlarm() = 0;

  // Whether standard output is the interactive console or terminal, so that
  // a person at it sees the log as it comes and hears the alarm.
  virtual bool OutputIsInteractive() = 0;

  // Whether a key can come and the prompt is seen: standard input and
  // standard output are both the interactive console or terminal (on
  // Linux, with the program in its terminal's foreground). Only then
  // does the run wait for a key at its end or open its report on the desktop.
  virtual bool KeyCanCome() = 0;

  // Waits for a new key, and reads it, where one can come (KeyCanCome);
  // otherwise returns at once. Keys typed before the wait (while the files
  // were checked) are discarded first: they answer no prompt.
  virtual void WaitForKey() = 0;
};

// The console of the platform the program was built for (standard output).
Console& SystemConsole();
