#pragma once
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "common/scratch_folder.h"

// The surroundings of one run of the program: a folder for the files to
// check, the temporary folder (where the report of a single-file run goes)
// and a home for the desktop-menu file, all fresh and removed afterwards.
// No graphical session, so the program names the report instead of opening it.
class RunSandbox {
 public:
  RunSandbox();

  const std::string& Files() const { return files_; }
  const std::string& Temp() const { return temp_; }
  std::string FilePath(const std::string& name) const { return files_ + "/" + name; }

  // Runs the program with these arguments (paths already as the program sees them).
  ProgramResult Run(const std::vector<std::string>& arguments) const;
  // The settings Run uses, for a test that starts the program its own way.
  ProgramRun RunSettings(const std::vector<std::string>& arguments) const;
  // The folder that holds the files, temporary and home folders.
  std::string Root() const { return scratch_.Path(); }
  const std::string& Home() const { return home_; }

  // The report a run that found bad files leaves in the temporary folder.
  std::string ReportPath(const std::string& name = "TEMP_BadFiles.txt") const { return temp_ + "/" + name; }

 private:
  ScratchFolder scratch_;
  std::string files_;
  std::string temp_;
  std::string home_;
};

// Puts a stand-in for xdg-open first on the run's PATH, in toolsFolder
// (made here), and gives the run a display: each path the program asks it
// to open is appended to the file `record` as a line.
bool AddRecordingXdgOpen(const std::string& toolsFolder, const std::string& record, ProgramRun* run);
