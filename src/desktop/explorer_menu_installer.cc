#include "desktop/explorer_menu_installer.h"

#include <vector>

#include "desktop/menu_store.h"
#include "support/formatted_text.h"

const char ExplorerMenuInstaller::kTitle[] = "Sonaudit:";

const char ExplorerMenuInstaller::kCreatedText[] =
    "I've created an Explorer shell extension for you.\n\n"
    "You can now scan Wavpack folders with right-click ->\n"
    "'Sonaudit' (as long as you keep the program\n"
    "on your system).\n\n"
    "If you move it to another drive or folder later, just\n"
    " run it again to update the extension.\n";

const char ExplorerMenuInstaller::kUpdatedText[] =
    "I've updated the Explorer shell extension.\n\n"
    "You can now scan Wavpack folders with right-click ->\n"
    "'Sonaudit' (as long as you keep the program\n"
    "on your system).\n\n"
    "If you move it to another drive or folder later, just\n"
    " run it again to update the extension.\n";

const char ExplorerMenuInstaller::kRemovedText[] =
    "I've removed the Explorer shell extension.\n\n"
    "It ran a copy of the program from another folder,\n"
    "and this copy's folder has a '%' in its path, which\n"
    "Explorer's menu can't run.\n\n"
    "If you move the program to a folder without '%', just\n"
    " run it again to add the extension back.\n";

const char ExplorerMenuInstaller::kAddedMenusText[] = "I've added 'Sonaudit' to your file manager's folder menu:\n";

const char ExplorerMenuInstaller::kUpdatedMenusText[] = "I've updated 'Sonaudit' in your file manager's folder menu:\n";

const char ExplorerMenuInstaller::kRemovedMenusText[] =
    "I've removed 'Sonaudit' from your file manager's folder menu, as it ran\n"
    "a copy of the program from another folder and this copy's path can't\n"
    "be written into it:\n";

const char ExplorerMenuInstaller::kSupersededMenusText[] =
    "I've removed your own 'Sonaudit' from the folder menu of these file managers,\n"
    "as the entry installed for every user serves them:\n";

const char ExplorerMenuInstaller::kSystemMenusText[] =
    "These entries were installed for every user with the package, and stay:\n";

const char ExplorerMenuInstaller::kNotWrittenMenusText[] = "I couldn't add 'Sonaudit' to the folder menu of:\n";

const char ExplorerMenuInstaller::kMenusClosingText[] =
    "\nIt checks the WavPack files of the folder clicked in a terminal (as long\n"
    "as you keep the program on your system). If you move the program, run it\n"
    "again at a terminal to update the entries; 'sonaudit --remove-menu' takes\n"
    "them away.\n";

const char ExplorerMenuInstaller::kMenuTakenAwayText[] = "I've removed 'Sonaudit' from the folder menu of:\n";

const char ExplorerMenuInstaller::kNoMenuFoundText[] = "No folder menu held 'Sonaudit': there was nothing to remove.\n";

const char ExplorerMenuInstaller::kNoOwnMenuFoundText[] =
    "No folder menu held a 'Sonaudit' of your own: there was nothing to remove.\n";

const char ExplorerMenuInstaller::kMenuNotRemovedText[] = "I couldn't remove 'Sonaudit' from the folder menu of:\n";

const char ExplorerMenuInstaller::kRefusalRecordedText[] =
    "No start of the program adds it again until you run 'sonaudit --add-menu'.\n";

const char ExplorerMenuInstaller::kRefusalNotRecordedText[] =
    "I couldn't record your wish in %s,\n"
    "so the next start at a terminal adds the menu entry again.\n";

const char ExplorerMenuInstaller::kRefusalNotClearedText[] =
    "I couldn't remove %s,\n"
    "which asks that no start add the menu entry; nothing was written.\n";

const char ExplorerMenuInstaller::kNotOpenedMenusText[] =
    "I couldn't write to the place of the folder menu (no rights, or not your home) of:\n";

const char ExplorerMenuInstaller::kMenuCurrentText[] = "'Sonaudit' is in the folder menu already, up to date.\n";

const char ExplorerMenuInstaller::kNoFileManagerText[] =
    "None of the file managers that get a 'Sonaudit' entry is installed\n"
    "(%s), so nothing was written.\n";

namespace {

enum class Change { None, Unopened, Created, Updated, Removed, NotWritten, Superseded };

// What one refresh did to the entries of installed file managers.
struct Outcome {
  std::vector<MenuEntry*> created;
  std::vector<MenuEntry*> updated;
  std::vector<MenuEntry*> removed;
  std::vector<MenuEntry*> superseded;  // ours, removed where an entry for every user serves
  std::vector<MenuEntry*> notWritten;  // this program's command cannot be put there
  std::vector<MenuEntry*> unopened;    // the place cannot be made or written
  bool installedAny = false;

  // A change the user is told of at a start.
  bool Changed() const { return !created.empty() || !updated.empty() || !removed.empty() || !superseded.empty(); }
};

std::vector<MenuEntry*> AllEntries(MenuStore& store) {
  std::vector<MenuEntry*> entries = {&store};
  for (MenuEntry* other : store.OtherEntries()) entries.push_back(other);
  return entries;
}

// The stored command, when it is one this program wrote.
bool HoldsOwnCommand(MenuEntry& entry) {
  std::string stored;
  return entry.ReadCommand(&stored) && entry.IsOwnCommand(stored);
}

// Brings one entry up to date with the command for programPath (none when
// the program's path is unknown: the entry is then only opened and closed).
Change Refresh(MenuEntry& entry, const std::string* programPath) {
  if (programPath != nullptr && entry.SystemEntryServes(*programPath)) {
    // Nothing is created; only a user's entry of ours goes.
    if (!entry.OpenExisting()) return Change::None;
    const Change change = HoldsOwnCommand(entry) && entry.RemoveCommand() ? Change::Superseded : Change::None;
    entry.Close();
    return change;
  }
  if (!entry.Open()) return Change::Unopened;
  Change change = Change::None;
  std::string command;
  if (programPath != nullptr && entry.CommandFor(programPath->c_str(), &command)) {
    // A failed read leaves the text empty, which counts as no previous value
    // unless something else stood there.
    std::string stored;
    entry.ReadCommand(&stored);
    // A refused write is no news to tell: it is tried again at the next start.
    if (!entry.SameCommand(stored, command) && entry.WriteCommand(command.c_str()))
      change = stored.empty() && !entry.FoundUnusableValue() ? Change::Created : Change::Updated;
  } else if (programPath != nullptr) {
    // This copy cannot be registered here; the entry may still run another.
    change = HoldsOwnCommand(entry) && entry.RemoveCommand() ? Change::Removed : Change::NotWritten;
  }
  entry.Close();
  return change;
}

Outcome RefreshAll(MenuStore& store) {
  std::string programPath;
  const bool pathKnown = store.ProgramPath(&programPath);
  Outcome outcome;
  for (MenuEntry* entry : AllEntries(store)) {
    // A file manager installed later gets its entry at the next start.
    if (!entry->ReaderInstalled()) continue;
    outcome.installedAny = true;
    const Change change = Refresh(*entry, pathKnown ? &programPath : nullptr);
    if (change == Change::Created) outcome.created.push_back(entry);
    if (change == Change::Updated) outcome.updated.push_back(entry);
    if (change == Change::Removed) outcome.removed.push_back(entry);
    if (change == Change::Superseded) outcome.superseded.push_back(entry);
    if (change == Change::NotWritten) outcome.notWritten.push_back(entry);
    if (change == Change::Unopened) outcome.unopened.push_back(entry);
  }
  return outcome;
}

// The entries named one to a line under the words that introduce them: where
// each is found, its name, or its name and why it was not written.
enum class Naming { Placement, Name, Refusal, SystemEntry };
std::string Listed(const char* heading, const std::vector<MenuEntry*>& entries, Naming naming) {
  if (entries.empty()) return std::string();
  std::string text = heading;
  for (const MenuEntry* entry : entries) {
    const std::string words =
        naming == Naming::Placement ? entry->Placement()
        : naming == Naming::Name    ? entry->Name()
        : naming == Naming::Refusal ? entry->Name() + ": " + entry->RefusalReason()
                                    : entry->Name() + ": " + entry->SystemEntryPath() + "\n      (" +
                                      entry->HowToHideSystemEntry() + ")";
    if (!words.empty()) text += "  - " + words + "\n";
  }
  return text;
}

// What a refresh did, in one notice, with the entries that could not be
// written and why. A start tells it only with news (a change), so that an
// entry that cannot be written is not told of at every start.
std::string NoticeText(MenuStore& store, const Outcome& outcome) {
  using Installer = ExplorerMenuInstaller;
  const std::string refusals = Listed(Installer::kNotWrittenMenusText, outcome.notWritten, Naming::Refusal);
  if (store.StoreKind() == MenuStore::Kind::ExplorerExtension) {
    const char* news = !outcome.created.empty()   ? Installer::kCreatedText
                       : !outcome.updated.empty() ? Installer::kUpdatedText
                       : !outcome.removed.empty() ? Installer::kRemovedText
                                                  : "";
    return news + refusals;
  }
  return Listed(Installer::kAddedMenusText, outcome.created, Naming::Placement) +
         Listed(Installer::kUpdatedMenusText, outcome.updated, Naming::Placement) +
         Listed(Installer::kRemovedMenusText, outcome.removed, Naming::Placement) +
         Listed(Installer::kSupersededMenusText, outcome.superseded, Naming::Name) + refusals +
         Installer::kMenusClosingText;
}

std::string Titled(const std::string& text) { return std::string(ExplorerMenuInstaller::kTitle) + " " + text; }

}  // namespace

void ExplorerMenuInstaller::Install(MenuStore& store) {
  const Outcome outcome = RefreshAll(store);
  if (!outcome.Changed()) return;
  store.ShowNotice(kTitle, NoticeText(store, outcome).c_str());
}

bool ExplorerMenuInstaller::Remove(MenuStore& store, std::string* text) {
  std::vector<MenuEntry*> removed;
  std::vector<MenuEntry*> notRemoved;
  std::vector<MenuEntry*> installedForAll;
  for (MenuEntry* entry : AllEntries(store)) {
    if (!entry->SystemEntryPath().empty()) installedForAll.push_back(entry);
    if (!entry->OpenExisting()) continue;
    if (HoldsOwnCommand(*entry)) (entry->RemoveCommand() ? removed : notRemoved).push_back(entry);
    entry->Close();
  }
  const bool recorded = store.RecordMenuRefused(true);
  *text = Titled(removed.empty() && notRemoved.empty()
                     ? std::string(installedForAll.empty() ? kNoMenuFoundText : kNoOwnMenuFoundText)
                     : Listed(kMenuTakenAwayText, removed, Naming::Name) +
                           Listed(kMenuNotRemovedText, notRemoved, Naming::Name)) +
          Listed(kSystemMenusText, installedForAll, Naming::SystemEntry) +
          (recorded ? kRefusalRecordedText : FormatText(kRefusalNotRecordedText, store.SettingPlace().c_str()));
  return recorded && notRemoved.empty();
}

bool ExplorerMenuInstaller::Add(MenuStore& store, std::string* text) {
  if (!store.RecordMenuRefused(false)) {
    *text = Titled(FormatText(kRefusalNotClearedText, store.SettingPlace().c_str()));
    return false;
  }
  const Outcome outcome = RefreshAll(store);
  const std::string unopened = Listed(kNotOpenedMenusText, outcome.unopened, Naming::Name);
  if (!outcome.installedAny) {
    std::string names;
    for (const MenuEntry* entry : AllEntries(store)) names += (names.empty() ? "" : ", ") + entry->Name();
    *text = Titled(FormatText(kNoFileManagerText, names.c_str()));
  } else if (outcome.Changed() || !outcome.notWritten.empty()) {
    *text = Titled(NoticeText(store, outcome) + unopened);
  } else {
    *text = Titled(unopened.empty() ? std::string(kMenuCurrentText) : unopened);
  }
  return outcome.unopened.empty();
}
