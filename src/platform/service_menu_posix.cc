#include "platform/service_menu_posix.h"

#include <unistd.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/posix/installed_file_managers.h"
#include "platform/posix/menu_quoting.h"
#include "platform/posix/write_all.h"
#include "platform/posix/xdg_folders.h"

namespace {

const char kActionGroup[] = "[Desktop Action sonaudit]";
const char kExecKey[] = "Exec=";
// Debian's terminal alternative, which runs "-e program arguments..." as
// they are, without a shell.
const char kTerminalCommand[] = "x-terminal-emulator -e ";

// The Exec line of the Sonaudit action in a service-menu file, if it has one.
bool FindExecLine(const std::string& file, std::string& execLine) {
  bool inAction = false;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(start, end - start);
    if (!line.empty() && line[0] == '[') {
      inAction = line == kActionGroup;
    } else if (inAction && line.compare(0, sizeof kExecKey - 1, kExecKey) == 0) {
      execLine = line.substr(sizeof kExecKey - 1);
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

ServiceMenu::ServiceMenu() : file(kFileName, 0755, kLongestFile) {}

bool ServiceMenu::Open() {
  const std::string dataFolder = UserDataFolder();
  return !dataFolder.empty() && file.Open(dataFolder + "/kio/servicemenus");
}

bool ServiceMenu::ReadDefault(std::string* value) {
  std::string text;
  std::string execLine;
  if (!file.Read(&text) || !FindExecLine(text, execLine)) return false;
  *value = execLine;
  return true;
}

bool ServiceMenu::WriteDefault(const char* text) {
  // A line break would end the Exec line and add lines of its own.
  if (text == nullptr || std::strpbrk(text, "\r\n") != nullptr) return false;
  return file.Write(FileText(text));
}

void ServiceMenu::Close() { file.Close(); }

std::string ServiceMenu::Placement() const { return "Dolphin: right-click a folder -> Sonaudit"; }

void ServiceMenu::ShowNotice(const char* title, const char* text) {
  std::string notice = std::string(title) + " " + text;
  WriteAll(STDERR_FILENO, notice.data(), notice.size());
}

bool ServiceMenu::ProgramPath(std::string* path) {
  // readlink fills what room it has without saying whether it had to cut:
  // only a result shorter than the room is whole.
  std::string room(4096, '\0');
  ssize_t length;
  while ((length = ::readlink("/proc/self/exe", &room[0], room.size())) >= static_cast<ssize_t>(room.size()))
    room.resize(room.size() * 2);
  if (length <= 0) return false;
  room.resize(static_cast<size_t>(length));
  // A program file deleted or replaced since it started is shown with
  // " (deleted)" after its name; register only a path that still names it.
  struct stat named;
  struct stat running;
  if (::stat(room.c_str(), &named) != 0 || ::stat("/proc/self/exe", &running) != 0 ||
      named.st_dev != running.st_dev || named.st_ino != running.st_ino)
    return false;
  *path = room;
  return true;
}

bool ServiceMenu::CommandFor(const char* programPath, std::string* command) {
  return ExecLineFor(programPath, IsSystemProgram("x-terminal-emulator"), command);
}

std::vector<MenuEntry*> ServiceMenu::OtherEntries() { return InstalledFileManagerEntries(); }

bool ServiceMenu::ExecLineFor(const char* programPath, bool inTerminal, std::string* command) {
  std::string program;
  if (programPath == nullptr || programPath[0] != '/' || !DesktopExecArgument(programPath, &program)) return false;
  // Without Debian's terminal the entry asks the file manager for one
  // (Terminal=true, see FileText).
  *command = (inTerminal ? kTerminalCommand : "") + program + " %f";
  return true;
}

std::string ServiceMenu::FileText(const char* execLine) {
  const bool opensTerminal = std::strncmp(execLine, kTerminalCommand, sizeof kTerminalCommand - 1) == 0;
  // ServiceTypes for KDE Frameworks 5, which older Dolphins also read as
  // X-KDE-ServiceTypes; the MimeType alone for Frameworks 6. TopLevel puts
  // the entry in the menu itself rather than in its "Actions" submenu.
  return std::string(
             "[Desktop Entry]\n"
             "Type=Service\n"
             "Name=Sonaudit\n"
             "ServiceTypes=KonqPopupMenu/Plugin\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "MimeType=inode/directory;\n"
             "Actions=sonaudit;\n"
             "X-KDE-Priority=TopLevel\n"
             "\n") +
         kActionGroup + "\n" +
         "Name=Sonaudit\n"
         "Icon=audio-x-generic\n" +
         (opensTerminal ? "" : "Terminal=true\n") + kExecKey + execLine + "\n";
}

MenuStore& SystemMenuStore() {
  static ServiceMenu menu;
  return menu;
}
