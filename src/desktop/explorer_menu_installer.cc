#include "desktop/explorer_menu_installer.h"

#include <string>

#include "platform/menu_store.h"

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

const char ExplorerMenuInstaller::kCreatedMenuText[] =
    "I've added 'Sonaudit' to your file manager's folder menu.\n\n"
    "You can now scan WavPack folders with right-click ->\n"
    "'Sonaudit' in Dolphin and other file managers that read\n"
    "service menus (as long as you keep the program on your system).\n\n"
    "If you move it to another folder later, just\n"
    " run it again to update the menu entry.\n";

const char ExplorerMenuInstaller::kUpdatedMenuText[] =
    "I've updated 'Sonaudit' in your file manager's folder menu.\n\n"
    "You can now scan WavPack folders with right-click ->\n"
    "'Sonaudit' in Dolphin and other file managers that read\n"
    "service menus (as long as you keep the program on your system).\n\n"
    "If you move it to another folder later, just\n"
    " run it again to update the menu entry.\n";

void ExplorerMenuInstaller::Install(MenuStore& store) {
  if (!store.Open()) return;

  std::string programPath;
  std::string command;
  if (store.ProgramPath(&programPath) && store.CommandFor(programPath.c_str(), &command)) {
    // A failed read leaves the text empty, which counts as no previous value
    // unless something else stood there.
    std::string stored;
    store.ReadDefault(&stored);
    // Byte for byte: a command that differs only in case is rewritten too.
    // A refused write is no news to tell: it is tried again at the next start.
    if (stored != command && store.WriteDefault(command.c_str())) {
      const bool explorer = store.StoreKind() == MenuStore::Kind::ExplorerExtension;
      if (stored.empty() && !store.FoundUnusableValue()) {
        store.ShowNotice(kTitle, explorer ? kCreatedText : kCreatedMenuText);
      } else {
        store.ShowNotice(kTitle, explorer ? kUpdatedText : kUpdatedMenuText);
      }
    }
  }
  store.Close();
}
