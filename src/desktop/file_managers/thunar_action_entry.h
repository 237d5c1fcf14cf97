#pragma once
#include "desktop/file_managers/file_manager_entry.h"

namespace pugi {
class xml_document;
}

// Thunar's custom action for folders, one <action> under its own unique id
// in $XDG_CONFIG_HOME/Thunar/uca.xml, the file that also holds the user's
// own actions. The file is read and written as XML: the other actions stay
// as they are, and a file that does not parse as Thunar's is left untouched
// (nothing is registered). When the user has no uca.xml yet, the system's
// (Thunar/uca.xml in $XDG_CONFIG_DIRS, else /etc/xdg) is the start, so that
// Thunar's own default actions stay. The stored command is our <action>
// element as text.
class ThunarActionEntry : public FileManagerEntry {
 public:
  static constexpr const char kFileName[] = "uca.xml";
  static constexpr const char kUniqueId[] = "sonaudit-folder-check";
  static constexpr size_t kLongestFile = 1 << 20;

  ThunarActionEntry(const char* program, const char* name, const char* placement);

  bool ReadCommand(std::string* value) override;
  // Puts the action in place of ours, or after the other actions.
  bool WriteCommand(const char* text) override;
  // Thunar puts the folders selected, each in single quotes, in place of %F
  // (all to one run; "%%" stands for one '%') and splits the line as a
  // shell would. False also when the user's uca.xml cannot be read or parsed.
  bool CommandFor(const char* programPath, std::string* command) override;
  // Our action is known by its unique id.
  bool IsOwnCommand(const std::string& stored) const override { return !stored.empty(); }
  // Our action goes; the file stays with every other action.
  bool RemoveCommand() override;

 private:
  // The document the new file starts from: the user's file, else the
  // system's, else an empty list of actions. False when the user's file
  // exists but cannot be read or parsed.
  bool StartingDocument(pugi::xml_document& document) const;
  bool WriteDocument(const pugi::xml_document& document);
};
