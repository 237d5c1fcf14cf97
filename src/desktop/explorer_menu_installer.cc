#include "desktop/explorer_menu_installer.h"

#include <string>
#include <vector>

#include "desktop/menu_store.h"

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

const char ExplorerMenuInstaller::kMenusClosingText[] =
    "\nIt scans the WavPack files of the folder clicked in a terminal\n"
    "(as long as you keep the program on your system).\n\n"
    "If you move it to another folder later, just\n"
    " run it again to update the menu entries.\n";

namespace {

enum class Change { None, Created, Updated, Removed };

// Brings one entry up to date with the command for programPath (none when
// the program's path is unknown: the entry is then only opened and closed).
Change Refresh(MenuEntry& entry, const std::string* programPath) {
  if (!entry.Open()) return Change::None;
  Change change = Change::None;
  std::string command;
  if (programPath != nullptr && entry.CommandFor(programPath->c_str(), &command)) {
    // A failed read leaves the text empty, which counts as no previous value
    // unless something else stood there.
    std::string stored;
    entry.ReadDefault(&stored);
    // Byte for byte: a command that differs only in case is rewritten too.
    // A refused write is no news to tell: it is tried again at the next start.
    if (stored != command && entry.WriteDefault(command.c_str()))
      change = stored.empty() && !entry.FoundUnusableValue() ? Change::Created : Change::Updated;
  } else if (programPath != nullptr) {
    // This copy cannot be registered here; the entry may still run another.
    std::string stored;
    if (entry.ReadDefault(&stored) && entry.RemoveStaleCommand(stored)) change = Change::Removed;
  }
  entry.Close();
  return change;
}

// The entries named one to a line under the words that introduce them.
std::string Listed(const char* heading, const std::vector<MenuEntry*>& entries) {
  if (entries.empty()) return std::string();
  std::string text = heading;
  for (const MenuEntry* entry : entries) {
    const std::string placement = entry->Placement();
    if (!placement.empty()) text += "  - " + placement + "\n";
  }
  return text;
}

}  // namespace

void ExplorerMenuInstaller::Install(MenuStore& store) {
  std::string programPath;
  const bool pathKnown = store.ProgramPath(&programPath);

  std::vector<MenuEntry*> entries = {&store};
  for (MenuEntry* other : store.OtherEntries()) entries.push_back(other);
  std::vector<MenuEntry*> created;
  std::vector<MenuEntry*> updated;
  std::vector<MenuEntry*> removed;
  for (MenuEntry* entry : entries) {
    const Change change = Refresh(*entry, pathKnown ? &programPath : nullptr);
    if (change == Change::Created) created.push_back(entry);
    if (change == Change::Updated) updated.push_back(entry);
    if (change == Change::Removed) removed.push_back(entry);
  }
  if (created.empty() && updated.empty() && removed.empty()) return;

  if (store.StoreKind() == MenuStore::Kind::ExplorerExtension) {
    store.ShowNotice(kTitle, !created.empty() ? kCreatedText : !updated.empty() ? kUpdatedText : kRemovedText);
    return;
  }
  const std::string text = Listed(kAddedMenusText, created) + Listed(kUpdatedMenusText, updated) +
                           Listed(kRemovedMenusText, removed) + kMenusClosingText;
  store.ShowNotice(kTitle, text.c_str());
}
