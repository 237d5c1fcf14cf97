#include "e2e/run_sandbox.h"

RunSandbox::RunSandbox()
    : files_(scratch_.MakeFolder("music")), temp_(scratch_.MakeFolder("temp")), home_(scratch_.MakeFolder("home")) {}

ProgramResult RunSandbox::Run(const std::vector<std::string>& arguments) const {
  ProgramRun run;
  run.arguments = arguments;
  run.environment = {"TMPDIR=" + temp_, "HOME=" + home_, "XDG_DATA_HOME=" + home_ + "/.local/share"};
  run.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  return RunProgram(run);
}
