#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// One file in a folder of the user's own from which a file manager reads its
// folder-menu entry. It is read whole and written whole: under a temporary
// name in the same folder, then renamed over the old file, so that a reader
// (or another instance started at the same time) never sees half a file and
// a link planted at the name is replaced, not followed.
class WholeFile {
 public:
  // mode: the file's permissions, set whatever the umask. A file read back
  // without the owner's run bit that mode asks for is not usable (a file
  // manager would not run or offer it).
  WholeFile(const char* fileName, mode_t mode, size_t longestFile);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Creates the missing folders of an absolute path (readable by the user
  // alone, as the XDG base directories ask) and opens the last; false when
  // it cannot be had or written.
  bool Open(const std::string& folderPath);
  // The same for a folder that is there already: nothing is created.
  bool OpenExisting(const std::string& folderPath);
  bool IsOpen() const { return folder >= 0; }
  const std::string& FolderPath() const { return folderPath; }

  // Whether anything at all stands at the name (a link included).
  bool Exists() const;
  // The whole file, when it is a regular file (never a link) of at most
  // longestFile bytes of text (no zero byte), with the run bit the mode asks.
  bool Read(std::string* text) const;
  bool Write(const std::string& text);
  // Removes what stands at the name (a link itself, never what it leads to);
  // true when nothing is there any more.
  bool Remove();
  void Close();

  // A file the user also edits (Thunar's uca.xml) keeps the permissions it
  // has (a private one stays private); mode is then only for a new file.
  void KeepPermissions() { keepsPermissions = true; }

 private:
  const char* fileName;
  mode_t mode;
  size_t longestFile;
  bool keepsPermissions = false;
  int folder = -1;
  std::string folderPath;
};

// The whole regular file at an absolute path, of at most
// longestFile bytes of text. For files read but never written, such as the
// system's defaults.
bool ReadWholeRegularFile(const std::string& path, size_t longestFile, std::string* text);
