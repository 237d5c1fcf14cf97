#include "e2e/run_sandbox.h"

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
  // A terminal that takes colour, whatever the test's own says.
  run.environment.push_back("TERM=xterm");
  run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "NO_COLOR"};
  return run;
}
