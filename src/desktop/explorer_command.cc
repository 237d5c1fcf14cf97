/*
 * Builds the menu command and recognises it again with the same suffix, so changing the suffix
 * makes commands already stored look foreign.
 */
#include "desktop/explorer_command.h"

namespace {

const char kFolderArgument[] = " \"%1\"";
const size_t kFolderArgumentLength = sizeof kFolderArgument - 1;

}  // namespace

std::string ExplorerCommand(const std::string& programPath) { return "\"" + programPath + "\"" + kFolderArgument; }

bool IsExplorerCommand(const std::string& command) {
  // At least one character of path between its quotes.
  if (command.size() < kFolderArgumentLength + 3 || command[0] != '"') return false;
  // For "a" "%1", 8 characters, this is 8 - 5 - 1 = 2: the closing quote.
  const size_t pathEnd = command.size() - kFolderArgumentLength - 1;
  return command.compare(pathEnd + 1, kFolderArgumentLength, kFolderArgument) == 0 &&
         command.find('"', 1) == pathEnd;
}
