#include "platform/service_menu_posix.h"
#include "platform/posix/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>


namespace {

const char kActionGroup[] = "[Desktop Action sonaudit]";
const char kExecKey[] = "Exec=";
// Debian's terminal alternative, which runs "-e program arguments..." as
// they are, without a shell.
const char kTerminalCommand[] = "x-terminal-emulator -e ";


// Creates every missing folder of an absolute path, as the XDG base
// directories ask: readable by the user alone. Whether it all worked shows
// when the last one is opened.
void MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  ::mkdir(path.c_str(), 0700);
}

// Well-formed UTF-8 (the only text a desktop file holds) without control
// characters, which a string value of a desktop file cannot carry as they are;
// a line break would even end the Exec line and start a line of its own.
bool IsPlainUtf8(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char lead = *p;
    if (lead < 0x20 || lead == 0x7F) return false;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int followers;
    unsigned long codePoint;
    if (lead >= 0xC2 && lead <= 0xDF) {
      followers = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      followers = 2;
      codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      followers = 3;
      codePoint = lead & 0x07;
    } else {
      return false;  // a follower byte out of place, or a lead byte no character has
    }
    for (int i = 1; i <= followers; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;  // also stops at the terminator
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode.
    if ((followers == 2 && codePoint < 0x800) || (followers == 3 && codePoint < 0x10000) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
      return false;
    p += followers + 1;
  }
  return true;
}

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

ServiceMenu::~ServiceMenu() { Close(); }

bool ServiceMenu::Open() {
  if (folder >= 0) return true;
  // XDG_DATA_HOME counts only when absolute; the base-directory rules say to
  // ignore a relative one.
  std::string path;
  const char* dataHome = ::getenv("XDG_DATA_HOME");
  const char* home = ::getenv("HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    path = dataHome;
  } else if (home != nullptr && home[0] == '/') {
    path = std::string(home) + "/.local/share";
  } else {
    return false;
  }
  path += "/kio/servicemenus";

  MakeFolders(path);
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    ::close(descriptor);
    return false;
  }
  folder = descriptor;
  folderPath = path;
  return true;
}

bool ServiceMenu::ReadDefault(std::string* value) {
  if (folder < 0) return false;
  // O_NONBLOCK: a FIFO planted at the name must not hold the start up.
  const int descriptor = ::openat(folder, kFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  struct stat status;
  std::string file;
  bool usable = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0 &&
                status.st_size <= static_cast<off_t>(kLongestFile);
  if (usable) {
    file.resize(kLongestFile + 1);
    size_t filled = 0;
    while (filled < file.size()) {
      const ssize_t got = ::read(descriptor, &file[filled], file.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) usable = false;
      if (got <= 0) break;
      filled += static_cast<size_t>(got);
    }
    file.resize(filled);
    // Grown since fstat, or holding bytes no text file has.
    if (filled > kLongestFile || file.find('\0') != std::string::npos) usable = false;
  }
  ::close(descriptor);

  std::string execLine;
  if (!usable || !FindExecLine(file, execLine)) return false;
  *value = execLine;
  return true;
}

bool ServiceMenu::WriteDefault(const char* text) {
  // A line break would end the Exec line and add lines of its own.
  if (folder < 0 || text == nullptr || std::strpbrk(text, "\r\n") != nullptr) return false;
  const std::string content = FileText(text);

  // The temporary name does not end in ".desktop", so no file manager takes
  // it for a menu of its own while it exists.
  char temporaryName[64];
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    std::snprintf(temporaryName, sizeof temporaryName, ".%s.%ld.%d", kFileName, static_cast<long>(::getpid()),
                  attempt);
    descriptor =
        ::openat(folder, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0 && errno != EEXIST) return false;
  }
  if (descriptor < 0) return false;

  // The run bit is what makes Dolphin trust a service menu in the user's own
  // folder; fchmod sets it whatever the umask.
  bool written = WriteAll(descriptor, content.data(), content.size()) && ::fchmod(descriptor, 0755) == 0 &&
                 ::fsync(descriptor) == 0;
  if (::close(descriptor) != 0) written = false;
  if (written && ::renameat(folder, temporaryName, folder, kFileName) == 0) return true;
  ::unlinkat(folder, temporaryName, 0);
  return false;
}

void ServiceMenu::Close() {
  if (folder < 0) return;
  // Linux releases the descriptor even when close reports an error, so it is
  // never closed twice.
  ::close(folder);
  folder = -1;
}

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
  return ExecLineFor(programPath, IsOnSearchPath("x-terminal-emulator"), command);
}

// The Exec line is read in three steps: first as a string value of a desktop
// file ("\\" stands for one backslash), then split into arguments by its
// quoting rules (in double quotes, '"', '`', '$' and '\' are escaped with a
// backslash), and its field codes expanded ("%%" stands for one '%', %f for
// the folder clicked). The path is written for those three steps in reverse
// order and always in quotes, so that none of its characters can end the
// argument, start another one, or be taken for a field code.
bool ServiceMenu::ExecLineFor(const char* programPath, bool inTerminal, std::string* command) {
  if (programPath == nullptr || programPath[0] != '/' || !IsPlainUtf8(programPath)) return false;
  command->clear();
  // Without Debian's terminal the entry asks the file manager for one
  // (Terminal=true, see FileText).
  if (inTerminal) command->append(kTerminalCommand);
  command->push_back('"');
  for (const char* p = programPath; *p != '\0'; ++p) {
    switch (*p) {
      case '"':
      case '`':
      case '$':
        command->append("\\\\");  // one backslash for the quoting, doubled for the string
        command->push_back(*p);
        break;
      case '\\':
        command->append("\\\\\\\\");  // "\\" for the quoting, each of them doubled for the string
        break;
      case '%':
        command->append("%%");
        break;
      default:
        command->push_back(*p);
    }
  }
  command->append("\" %f");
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

bool ServiceMenu::IsOnSearchPath(const char* name) {
  const char* searchPath = ::getenv("PATH");
  if (searchPath == nullptr) searchPath = "/usr/local/bin:/usr/bin:/bin";
  const char* entry = searchPath;
  while (true) {
    const char* end = std::strchr(entry, ':');
    const size_t length = end != nullptr ? static_cast<size_t>(end - entry) : std::strlen(entry);
    // Only absolute folders: an empty or relative entry would depend on the
    // folder the program was started in.
    if (length > 0 && entry[0] == '/') {
      const std::string candidate = std::string(entry, length) + "/" + name;
      struct stat status;
      if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return true;
    }
    if (end == nullptr) return false;
    entry = end + 1;
  }
}

MenuStore& SystemMenuStore() {
  static ServiceMenu menu;
  return menu;
}
