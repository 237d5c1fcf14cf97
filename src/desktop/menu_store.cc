/*
 * Supplies MenuStore's default notice and program path by forwarding to the platform's functions.
 */
#include "desktop/menu_store.h"

#include "platform/desktop_notice.h"
#include "platform/program_file.h"

void MenuStore::ShowNotice(const char* title, const char* text) { ShowDesktopNotice(title, text); }

bool MenuStore::ProgramPath(std::string* path) { return OwnProgramPath(path); }
