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
  // The notice about the folder menus of Linux file managers: the entries
  // added, one line each, then those updated, then the closing words.
  static const char kAddedMenusText[];
  static const char kUpdatedMenusText[];
  static const char kMenusClosingText[];

  // Brings the store's own entry and each of its other entries up to date:
  // a command is written only where the stored one differs byte for byte.
  // One notice then tells the user what was created (nothing, or an empty
  // text, was stored) or updated (another command, or a value of another
  // form, was replaced). An entry that cannot be opened, or a program path
  // that cannot be put into an entry's command safely, leaves that entry as
  // it is, silently.
  static void Install(MenuStore& store);
};
