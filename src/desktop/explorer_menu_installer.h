#pragma once
#include <string>

class MenuStore;

// Keeps the desktop's folder context menu offering "Sonaudit", which runs this
// very program file on the folder clicked: refreshed in a run a person
// started, before anything is printed, and taken away or brought back on the
// user's word (`--remove-menu`, `--add-menu`).
class ExplorerMenuInstaller {
 public:
  static const char kTitle[];
  // The notices about Windows Explorer's folder menu.
  static const char kCreatedText[];
  static const char kUpdatedText[];
  static const char kRemovedText[];
  // The notice about the folder menus of Linux file managers: the entries
  // added, one line each, then those updated, those removed, those that
  // could not be written (with the reason), then the closing words.
  static const char kAddedMenusText[];
  static const char kUpdatedMenusText[];
  static const char kRemovedMenusText[];
  static const char kSupersededMenusText[];
  static const char kNotWrittenMenusText[];
  static const char kMenusClosingText[];
  // The answers to `--remove-menu` and `--add-menu`.
  static const char kMenuTakenAwayText[];
  static const char kNoMenuFoundText[];
  static const char kNoOwnMenuFoundText[];
  static const char kMenuNotRemovedText[];
  static const char kSystemMenusText[];
  static const char kRefusalRecordedText[];
  static const char kRefusalNotRecordedText[];
  static const char kRefusalNotClearedText[];
  static const char kNotOpenedMenusText[];
  static const char kMenuCurrentText[];
  static const char kNoFileManagerText[];

  // Brings the store's own entry and each of its other entries up to date,
  // each only where the file manager that reads it is installed: a command
  // is written only where the stored one differs (MenuEntry::SameCommand).
  // One notice then tells the user what was created (nothing, or an empty text, was
  // stored) or updated (another command, or a value of another form, was
  // replaced), and, with that news, which entries could not be written and
  // why. An entry that cannot be opened leaves that entry as it is,
  // silently. Where this program's path cannot be put into an entry's
  // command safely, an older copy's command of the entry's own form is
  // removed (the menu would go on running that copy) and the notice says
  // so; anything else stored there stays, silently. Where an entry
  // installed for every user serves the file manager, nothing is written
  // and a user's entry of ours is removed, which the notice says too.
  static void Install(MenuStore& store);

  // `--remove-menu`: removes this program's command (any copy's) from every
  // entry, whether or not its file manager is installed, and records the
  // user's wish that no start write it again. Someone else's command stays,
  // and so do the entries installed for every user, which the text names
  // with the way to hide each. The text says what was done; false when an
  // entry of ours could not be removed or the wish not recorded.
  static bool Remove(MenuStore& store, std::string* text);

  // `--add-menu`: clears that wish and writes the entries as a start at the
  // terminal does, saying what was written, what could not be and why, or
  // that all was current. False when the wish could not be cleared or an
  // entry's place could not be written.
  static bool Add(MenuStore& store, std::string* text);
};
