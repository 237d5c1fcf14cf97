// Writes the folder-menu entries that the package installs for every user,
// for the program at its installed path, with the very code that writes a
// user's own entries: a run of that program then finds them its own, byte
// for byte.
//   sonaudit-system-menus PROGRAM_PATH OUTPUT_FOLDER
// makes OUTPUT_FOLDER/kio/servicemenus/sonaudit.desktop (Dolphin),
// nemo/actions/sonaudit.nemo_action (Nemo) and
// file-manager/actions/sonaudit.desktop (PCManFM-Qt, Caja with caja-actions),
// to be installed below the system's data folder (/usr/share).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "desktop/file_managers/dolphin_service_menu.h"
#include "desktop/file_managers/file_manager_action_entry.h"
#include "desktop/file_managers/nemo_action_entry.h"

namespace {

bool MadeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool Wrote(const std::string& folder, const char* fileName, const std::string& text) {
  if (!MadeFolders(folder)) return false;
  std::ofstream file(folder + "/" + fileName, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return !file.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sonaudit-system-menus PROGRAM_PATH OUTPUT_FOLDER\n");
    return 2;
  }
  const char* program = argv[1];
  const std::string out = argv[2];
  std::string dolphinExec;
  std::string nemo;
  std::string action;
  NemoActionEntry nemoEntry("nemo", "Nemo", "");
  FileManagerActionEntry actionEntry("pcmanfm-qt", "PCManFM-Qt", "");
  if (!DolphinServiceMenu::ExecLineFor(program, &dolphinExec) || !nemoEntry.CommandFor(program, &nemo) ||
      !actionEntry.CommandFor(program, &action)) {
    std::fprintf(stderr, "sonaudit-system-menus: '%s' can't be written into a folder-menu entry\n", program);
    return 1;
  }
  if (!Wrote(out + "/kio/servicemenus", DolphinServiceMenu::kFileName, DolphinServiceMenu::FileText(dolphinExec.c_str())) ||
      !Wrote(out + "/nemo/actions", NemoActionEntry::kFileName, nemo) ||
      !Wrote(out + "/file-manager/actions", FileManagerActionEntry::kFileName, action)) {
    std::perror("sonaudit-system-menus");
    return 1;
  }
  return 0;
}
