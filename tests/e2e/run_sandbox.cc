/*
 * Gives a test its own music, temporary and home folders and runs the program with an environment
 * that points into them. RunSettings only builds the settings, so a test can still change them
 * before it starts the run; Run does both in one step.
 */
#include "e2e/run_sandbox.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/wavpack_fixture.h"

RunSandbox::RunSandbox()
    : files_(scratch_.MakeFolder("music")), temp_(scratch_.MakeFolder("temp")), home_(scratch_.MakeFolder("home")) {}

ProgramResult RunSandbox::Run(const std::vector<std::string>& arguments) const {
  return RunProgram(RunSettings(arguments));
}

ProgramRun RunSandbox::RunSettings(const std::vector<std::string>& arguments) const {
  ProgramRun run;
  run.arguments = arguments;
  run.environment = TemporaryFolderSettings(temp_);
  run.environment.push_back("HOME=" + home_);
  run.environment.push_back("XDG_DATA_HOME=" + home_ + "/.local/share");
  run.environment.push_back("XDG_CONFIG_HOME=" + home_ + "/.config");
  run.environment.push_back("XDG_CONFIG_DIRS=" + home_ + "/system-settings");  // never the machine's /etc/xdg
  // Never the machine's /usr/share either, where an installed package's
  // folder-menu entries would change what a run writes.
  run.environment.push_back("XDG_DATA_DIRS=" + home_ + "/system-data");
  // A terminal that takes colour, whatever the test's own says.
  run.environment.push_back("TERM=xterm");
  // Keeps the desktop session and colour choice of the test's own environment out of the run.
  run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "NO_COLOR"};
  return run;
}

// Fails with run unchanged when toolsFolder already exists, as mkdir does then, so each call needs
// a new folder.
bool AddRecordingXdgOpen(const std::string& toolsFolder, const std::string& record, ProgramRun* run) {
  if (mkdir(toolsFolder.c_str(), 0755) != 0) return false;
  const std::string tool = toolsFolder + "/xdg-open";
  // Appends one line per call, so repeated opens stay in order; record sits in single quotes and
  // must contain none.
  WriteWholeFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n");
  if (chmod(tool.c_str(), 0755) != 0) return false;
  run->environment.push_back("DISPLAY=:97");
  const char* path = getenv("PATH");
  // First in the list, so this xdg-open is found before an installed one.
  run->environment.push_back("PATH=" + toolsFolder + ":" + (path != nullptr ? path : ""));
  return true;
}
