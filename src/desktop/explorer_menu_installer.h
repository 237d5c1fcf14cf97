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
  static const char kRemovedText[];
  // The notice about the folder menus of Linux file managers: the entries
  // added, one line each, then those updated, then the closing words.
  static const char kAddedMenusText[];
  static const char kUpdatedMenusText[];
  static const char kRemovedMenusText[];
  static const char kMenusClosingText[];

  // Brings the store's own entry and each of its other entries up to date:
  // a command is written only where the stored one differs byte for byte.
  // One notice then tells the user what was created (nothing, or an empty
  // text, was stored) or updated (another command, or a value of another
  // form, was replaced). An entry that cannot be opened leaves that entry as
  // it is, silently. Where this program's path cannot be put into an entry's
  // command safely, an older copy's command of the entry's own form is
  // removed (the menu would go on running that copy) and the notice says
  // so; anything else stored there stays, silently.
  static void Install(MenuStore& store);
};
