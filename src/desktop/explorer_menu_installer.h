#pragma once

class MenuStore;

// Keeps the desktop's folder context menu offering "Sonaudit", which runs this
// very program file on the folder clicked. Run once at every start, before
// anything is printed.
class ExplorerMenuInstaller {
 public:
  static const char kTitle[];
  // The notices about Windows Explorer's folder menu.
  static const char kCreatedText[];
  static const char kUpdatedText[];
  // The same about the folder menu of Linux file managers.
  static const char kCreatedMenuText[];
  static const char kUpdatedMenuText[];

  // Writes the command only when the stored one differs byte for byte, and
  // then tells the user whether the entry was created (nothing, or an empty
  // text, was stored) or updated (another command, or a value of another
  // form, was replaced). A store that cannot be opened, or a program path that
  // cannot be put into a command safely, leaves everything as it is, silently.
  static void Install(MenuStore& store);
};
