#pragma once
#include <string>

// A folder-menu entry installed for every user (by the package) below one of
// the system's data folders ($XDG_DATA_DIRS), which a file manager reads
// beside the user's own entries. The program only reads it: it belongs to
// the package, and a user hides it in the file manager's own way.
class SystemEntry {
 public:
  // The file's folder below each data folder and its name; the line every
  // text of ours holds there; and a program that must be on the PATH for
  // the file manager to read that folder at all (caja-actions-run: Caja
  // reads file-manager actions only with caja-actions), or nullptr.
  constexpr SystemEntry(const char* subfolder, const char* fileName, const char* ownLine,
                        const char* requiredProgram = nullptr)
      : subfolder(subfolder), fileName(fileName), ownLine(ownLine), requiredProgram(requiredProgram) {}

  // The first such file of ours, in the data folders' order: its path and
  // text. False when there is none, the first file of that name is someone
  // else's, or the required program is not installed.
  bool Find(std::string* path, std::string* text) const;
  // The same, where only the path is wanted.
  bool Find(std::string* path) const;

 private:
  const char* subfolder;
  const char* fileName;
  const char* ownLine;
  const char* requiredProgram;
};
